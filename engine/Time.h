#pragma once
// Time: the frame's clock values (game time, delta time, time scale, frame count), as a static
// facade over the current player's TimeState, the engine's API shape. The player advances the
// state once per frame; inside FixedUpdate the facade answers with the fixed step.
#include <cstdint>

namespace engine {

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

}  // namespace engine
