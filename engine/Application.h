#pragma once
// Application: the player's run-wide values (platform, paths, version, reachability, target frame
// rate, quit), as a static facade over the current player's ApplicationState, the engine's API
// shape. Time and Screen are facades of the same kind in files of their own.
#include <string>
#include <vector>

namespace engine {

// The engine's platform values.
enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
};

enum class NetworkReachability : int {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

struct ApplicationState {
  RuntimePlatform platform = RuntimePlatform::IPhonePlayer;
  std::string dataPath;
  std::string streamingAssetsPath;
  std::string temporaryCachePath;
  std::string persistentDataPath;
  std::string version = "1.0.0";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  int targetFrameRate = -1;
  int vibrations = 0;  // Handheld.Vibrate calls
  std::vector<std::string> openedUrls;  // Application.OpenURL calls, in order
};

class Application {
 public:
  static RuntimePlatform platform();
  static bool isEditor();
  static bool isPlaying();
  static const std::string& dataPath();
  static const std::string& streamingAssetsPath();
  static const std::string& temporaryCachePath();
  static const std::string& persistentDataPath();
  static const std::string& version();
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // Headless, nothing opens: the address is logged ("Application.OpenURL: <url>") and kept in
  // openedUrls for tests.
  static void OpenURL(const std::string& url);
  // Ends the run after the current frame.
  static void Quit();
};

}  // namespace engine
