#pragma once
// The colour arithmetic the gradient effects share: the engine's 32-bit colour interpolation
// (t clamped to 0..1, each channel a + (b - a) * t cut to a byte), and the position of a value
// within a span as a ratio that never divides by zero (a span of no width is all at 0).
#include <algorithm>
#include <cstdint>

#include "engine/Math.h"

namespace ui {

inline engine::Color32 LerpColor32(engine::Color32 a, engine::Color32 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto channel = [t](uint8_t from, uint8_t to) {
    return static_cast<uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * t);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

inline float SpanRatio(float value, float min, float max) { return max > min ? (value - min) / (max - min) : 0.0f; }

}  // namespace ui
