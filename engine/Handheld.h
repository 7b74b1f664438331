#pragma once
// The handheld device's vibration. The stand-in has no motor: it counts each request and
// writes one log line, so that tests and the demo can see it.
#include <cstdint>

namespace engine {

class Handheld {
 public:
  static void Vibrate();
  // Requests since the start of the run.
  static int64_t VibrationCount();
};

}  // namespace engine
