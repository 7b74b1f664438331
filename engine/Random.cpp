#include "engine/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& Generator() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::value() {
  // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
  constexpr uint32_t kMax = (1u << 24) - 1;
  return static_cast<float>(Generator()() & kMax) / static_cast<float>(kMax);
}

float Random::Range(float min, float max) {
  float t = value();
  // In double, so that a range wider than the float range does not overflow.
  return t >= 1.0f ? max : static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

int32_t Random::Range(int32_t min, int32_t max) {
  if (min == max) return min;
  int64_t lo = min, hi = max;
  uint64_t span = static_cast<uint64_t>(lo < hi ? hi - lo : lo - hi);
  uint64_t r = std::uniform_int_distribution<uint64_t>(0, span - 1)(Generator());
  // Below max: [min, max); above: (max, min].
  return static_cast<int32_t>(lo < hi ? lo + static_cast<int64_t>(r) : lo - static_cast<int64_t>(r));
}

}  // namespace engine
