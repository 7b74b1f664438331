#include "engine/Application.h"

#include "engine/Player.h"

namespace engine {

namespace {
ApplicationState& App() { return Player::Current().application(); }
TimeState& T() { return Player::Current().time(); }
ScreenState& S() { return Player::Current().screen(); }
}  // namespace

RuntimePlatform Application::platform() { return App().platform; }
bool Application::isEditor() {
  auto p = App().platform;
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::LinuxEditor;
}
bool Application::isPlaying() { return Player::TryCurrent() != nullptr; }
const std::string& Application::dataPath() { return App().dataPath; }
const std::string& Application::streamingAssetsPath() { return App().streamingAssetsPath; }
const std::string& Application::temporaryCachePath() { return App().temporaryCachePath; }
const std::string& Application::persistentDataPath() { return App().persistentDataPath; }
const std::string& Application::version() { return App().version; }
NetworkReachability Application::internetReachability() { return App().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { App().reachability = r; }
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
void Application::Quit() { Player::Current().RequestQuit(); }

double Time::time() { return T().inFixedStep ? T().fixedTime : T().time; }
double Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(double s) {
  if (s > 0) T().fixedDeltaTime = s;
}
double Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(double s) { T().timeScale = s < 0 ? 0 : s; }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
int64_t Time::frameCount() { return T().frameCount; }

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
void Screen::SetResolution(int w, int h) {
  S().width = w;
  S().height = h;
}
int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int v) { S().sleepTimeout = v; }

}  // namespace engine
