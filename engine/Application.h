#pragma once
// Application, Time and Screen: the player's run-wide values, as static facades over the current
// player (the engine's API shape), backed by plain state structs the player owns.
#include <cstdint>
#include <string>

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
  // Ends the run after the current frame.
  static void Quit();
};

struct TimeState {
  double time = 0;               // scaled game time at the start of this frame
  double deltaTime = 0;
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  double maximumDeltaTime = 1.0 / 3.0;
  double timeScale = 1;
  double realtimeSinceStartup = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static double time();
  static double deltaTime();  // the fixed step inside FixedUpdate, as the engine does
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double fixedDeltaTime();
  static void SetFixedDeltaTime(double s);
  static double timeScale();
  static void SetTimeScale(double s);
  static double realtimeSinceStartup();
  static int64_t frameCount();
};

struct ScreenState {
  int width = 1334;
  int height = 750;
  float dpi = 326;
  int sleepTimeout = -2;  // the engine's "system setting"
};

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static int width();
  static int height();
  static float dpi();
  static void SetResolution(int width, int height);
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
};

}  // namespace engine
