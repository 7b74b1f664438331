#pragma once
// The engine's random numbers: one generator for the main thread, seeded from the system at
// first use (InitState makes runs repeatable).
#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  // A float between min and max, both ends included (either order).
  static float Range(float min, float max);
  // An integer from min up to but excluding max; min when they are equal; when max < min, from
  // max (excluded) up to min (included), as the engine does.
  static int32_t Range(int32_t min, int32_t max);
  static float value();  // between 0 and 1, both included
};

}  // namespace engine
