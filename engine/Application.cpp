#include "engine/Application.h"

#include "engine/Debug.h"
#include "engine/Player.h"

namespace engine {

namespace {
ApplicationState& App() { return Player::Instance().application(); }
}  // namespace

RuntimePlatform Application::platform() { return App().platform; }
bool Application::isEditor() {
  auto p = App().platform;
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::LinuxEditor;
}
bool Application::isPlaying() { return Player::TryInstance() != nullptr; }
const std::string& Application::dataPath() { return App().dataPath; }
const std::string& Application::streamingAssetsPath() { return App().streamingAssetsPath; }
const std::string& Application::temporaryCachePath() { return App().temporaryCachePath; }
const std::string& Application::persistentDataPath() { return App().persistentDataPath; }
const std::string& Application::version() { return App().version; }
NetworkReachability Application::internetReachability() { return App().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { App().reachability = r; }
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
void Application::OpenURL(const std::string& url) {
  App().openedUrls.push_back(url);
  Debug::Log("Application.OpenURL: " + url);
}
void Application::Quit() { Player::Instance().RequestQuit(); }

}  // namespace engine
