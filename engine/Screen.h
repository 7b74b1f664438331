#pragma once
// Screen: the display's size, density and sleep timeout, as a static facade over the current
// player's ScreenState, the engine's API shape. Headless, the values are what tests and the
// host set; nothing is drawn to a real display.

namespace engine {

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
