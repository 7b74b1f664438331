#pragma once
// The engine's handheld-device calls. The stand-in has no motor: a vibration is counted on the
// player's application state and logged as one line.
#include <string_view>

namespace engine {

class Handheld {
 public:
  static constexpr std::string_view kVibrateLine = "Handheld.Vibrate";
  static void Vibrate();
  // Vibrations asked for in this player's run.
  static int vibrationCount();
};

}  // namespace engine
