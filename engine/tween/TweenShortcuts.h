#pragma once
// The library's shortcuts: tweens of an engine object's own values, each with that object as
// its target (DOTween::Kill(object) ends them; they end when it is destroyed). Moves act on the
// world position, rotations on the world rotation; scales, punches and shakes on the local
// values; UI shortcuts on a graphic's colour, a rect transform's size and a text's characters.
// Each returns the tween so that settings chain on it.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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

// The graphic's alpha (its red, green and blue stay as they are while it plays).
std::shared_ptr<Tweener> DOFade(const Ref<Graphic>& g, float alpha, float duration);
std::shared_ptr<Tweener> DOColor(const Ref<Graphic>& g, Color to, float duration);
std::shared_ptr<Tweener> DOSizeDelta(const Ref<RectTransform>& rt, Vector2 to, float duration, bool snapping = false);
// The text written over the current one (see TextTweener); without scrambling.
std::shared_ptr<Tweener> DOText(const Ref<Text>& text, std::string to, float duration, bool richText = true);

}  // namespace engine::tween
