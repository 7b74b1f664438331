#pragma once
// The library's shortcuts: tweens of an engine object's own values, each with that object as
// its target (DOTween::Kill(object) ends them; they end when it is destroyed). Moves act on the
// world position, rotations on the world rotation; scales, punches and shakes on the local
// values. Each returns the tween so that settings chain on it.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/tween/Tweeners.h"

namespace engine::tween {

// How DORotate turns: Fast, the short way (at most 180 degrees per axis); FastBeyond360, the
// angles as given, full turns included.
enum class RotateMode { Fast, FastBeyond360 };

std::shared_ptr<Tweener> DOMoveX(const Ref<Transform>& t, float to, float duration, bool snapping = false);
std::shared_ptr<Tweener> DOMoveY(const Ref<Transform>& t, float to, float duration, bool snapping = false);
std::shared_ptr<Tweener> DORotate(const Ref<Transform>& t, Vector3 eulerAngles, float duration,
                                  RotateMode mode = RotateMode::Fast);
std::shared_ptr<Tweener> DOScale(const Ref<Transform>& t, Vector3 to, float duration);
// The local position out along `punch` and back (see PunchShape).
std::shared_ptr<Tweener> DOPunchPosition(const Ref<Transform>& t, Vector3 punch, float duration, int vibrato = 10,
                                         float elasticity = 1, bool snapping = false);
std::shared_ptr<Tweener> DOPunchScale(const Ref<Transform>& t, Vector3 punch, float duration, int vibrato = 10,
                                      float elasticity = 1);
// The local scale shaken (see ShakeShape).
std::shared_ptr<Tweener> DOShakeScale(const Ref<Transform>& t, float duration, Vector3 strength, int vibrato = 10,
                                      float randomness = 90, bool fadeOut = true);

}  // namespace engine::tween
