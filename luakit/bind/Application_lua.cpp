// Application and Screen: platform, paths, version, reachability, frame rate, Quit; screen
// size and sleep timeout. Platform and reachability values are numbers, named by the
// RuntimePlatform and NetworkReachability tables.
#include "engine/Application.h"
#include "engine/Screen.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterApplication(ScriptState& state) {
  using namespace engine;
  Enum<RuntimePlatform>(state, "RuntimePlatform")
      .Value("OSXEditor", RuntimePlatform::OSXEditor)
      .Value("OSXPlayer", RuntimePlatform::OSXPlayer)
      .Value("WindowsPlayer", RuntimePlatform::WindowsPlayer)
      .Value("WindowsEditor", RuntimePlatform::WindowsEditor)
      .Value("IPhonePlayer", RuntimePlatform::IPhonePlayer)
      .Value("Android", RuntimePlatform::Android)
      .Value("LinuxPlayer", RuntimePlatform::LinuxPlayer)
      .Value("LinuxEditor", RuntimePlatform::LinuxEditor);
  Enum<NetworkReachability>(state, "NetworkReachability")
      .Value("NotReachable", NetworkReachability::NotReachable)
      .Value("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork)
      .Value("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);
  Module(state, "Application")
      .ReadOnly("platform", &Application::platform)
      .ReadOnly("isEditor", &Application::isEditor)
      .ReadOnly("isPlaying", &Application::isPlaying)
      .ReadOnly("dataPath", &Application::dataPath)
      .ReadOnly("streamingAssetsPath", &Application::streamingAssetsPath)
      .ReadOnly("temporaryCachePath", &Application::temporaryCachePath)
      .ReadOnly("persistentDataPath", &Application::persistentDataPath)
      .ReadOnly("version", &Application::version)
      .ReadOnly("internetReachability", &Application::internetReachability)
      .Property("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
      .Function("Quit", &Application::Quit);
  Module(state, "Screen")
      .ReadOnly("width", &Screen::width)
      .ReadOnly("height", &Screen::height)
      .ReadOnly("dpi", &Screen::dpi)
      .Function("SetResolution", [](int w, int h) { Screen::SetResolution(w, h); })
      .Function("SetResolution", [](int w, int h, bool) { Screen::SetResolution(w, h); })
      .Property("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
  Module(state, "SleepTimeout").Constant("NeverSleep", Screen::kNeverSleep).Constant("SystemSetting", -2);
}

}  // namespace luakit::bind
