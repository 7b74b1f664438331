/*
 * Turns linear progress into eased progress with one closed formula per curve. Evaluate clamps the
 * input, settles both ends itself and then picks the formula; the bounce and elastic families each
 * rest on one helper, with the other directions made by mirroring and halving it. Nothing is
 * stored between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // the usual overshoot of the back curves

// Four parabolas that meet at 1; the comma shifts t to the arc's centre before the square is
// taken. For t = 0.5 the second arc applies: t becomes about -0.045 and the result is about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

float Elastic(float t) {  // the "in" curve
  // The formula gives about -0.0005 at 0, so the ends are set by hand.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Some formulas miss the ends: InExpo would give about 0.001 at 0.
  if (t == 0 || t == 1) return t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::Unset:  // the library's default
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      // u runs from -1 to 0, and the curve passes 1 on the way: t = 0.5 gives about 1.088.
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      constexpr float c = kBack * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::InElastic: return Elastic(t);
    case Ease::OutElastic: return 1 - Elastic(1 - t);
    case Ease::InOutElastic: return t < 0.5f ? Elastic(2 * t) / 2 : 1 - Elastic(2 - 2 * t) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum.
  return t;
}

}  // namespace engine::tween
