/*
 * Builds ready-made tweens for transforms, graphics and text. Each shortcut first checks through
 * Require that its target exists, then wraps one property in a getter and a setter, picks a
 * tweener for the kind of motion and passes it to Targeted, which sets the target and gives the
 * tween to the DOTween manager. The closures hold the Ref and lock it on each use, so they do not
 * keep the object alive. A new shortcut needs the same order: check, build, settings, then
 * Targeted.
 */
#include "engine/tween/TweenShortcuts.h"

#include <stdexcept>

#include "engine/tween/DOTween.h"

namespace engine::tween {

namespace {
// A shortcut's target must be there when the tween is made (the library's null-target error).
template <class T>
std::shared_ptr<T> Require(const Ref<T>& ref, const char* shortcut) {
  // Throws while the tween is being made, so the error reaches the caller; a target lost later is
  // handled silently by the getters and setters.
  auto p = ref.lock();
  if (!p) throw MissingReferenceError(std::string(shortcut) + ": the target is missing or destroyed");
  return p;
}

// Getter and setter over one member of a live object; a destroyed object reads as the default
// and is never written (its tween ends at the next frame).
template <class T, class V>
std::function<V()> Getter(const Ref<T>& ref, V (*get)(const T&)) {
  return [ref, get] {
    auto p = ref.lock();
    return p ? get(*p) : V{};
  };
}
template <class T, class V>
std::function<void(V)> Setter(const Ref<T>& ref, void (*set)(T&, V)) {
  return [ref, set](V v) {
    if (auto p = ref.lock()) set(*p, v);
  };
}

// Plain functions of one fixed shape, so that a pointer to them fits Getter or Setter. Moves and
// rotations go through world values, scales and punches through local ones.
Vector3 WorldPosition(const Transform& t) { return t.position(); }
void SetWorldPosition(Transform& t, Vector3 world) { t.SetPosition(world); }
Vector3 WorldEuler(const Transform& t) { return t.eulerAngles(); }
void SetWorldEuler(Transform& t, Vector3 world) { t.SetRotation(Quaternion::Euler(world)); }
Vector3 LocalPosition(const Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 LocalScale(const Transform& t) { return t.localScale(); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }
float Alpha(const Graphic& g) { return g.color.a; }
// Red, green and blue stay as they are, so a fade leaves a colour change from elsewhere alone.
void SetAlpha(Graphic& g, float a) { g.color.a = a; }
Color GraphicColor(const Graphic& g) { return g.color; }
// Writes alpha as well; if a fade runs on the same graphic, the later write in a frame sets the
// alpha.
void SetGraphicColor(Graphic& g, Color c) { g.color = c; }
Vector2 SizeDelta(const RectTransform& rt) { return rt.sizeDelta(); }
void SetSizeDelta(RectTransform& rt, Vector2 v) { rt.SetSizeDelta(v); }

template <class W, class T>
std::shared_ptr<W> Targeted(std::shared_ptr<W> tween, const Ref<T>& t) {
  // SetTarget returns the base type, so it is not chained; the pointer keeps its own type W for
  // the return.
  tween->SetTarget(t);
  return DOTween::Track(std::move(tween));
}

std::shared_ptr<Tweener> MoveAxis(const Ref<Transform>& t, int axis, float to, float duration, bool snapping,
                                  const char* name) {
  auto p = Require(t, name);
  // One axis moves; the others keep what they are as the tween plays.
  auto get = Getter<Transform, Vector3>(t, &WorldPosition);
  auto set = Setter<Transform, Vector3>(t, &SetWorldPosition);
  auto tween = std::make_shared<ValueTweener<float>>(
      [get, axis] { Vector3 v = get(); return axis == 0 ? v.x : v.y; },
      [get, set, axis](float x) {
        // The whole position is read afresh at each write. With DOMoveX and DOMoveY on one
        // transform, the x tween writing 3 to (1, 5, 0) gives (3, 5, 0), and the y tween then
        // builds on that.
        Vector3 v = get();
        (axis == 0 ? v.x : v.y) = x;
        set(v);
      },
      to, duration, DOTween::kDefaultEase);
  // Must come before Targeted, which moves the pointer away and leaves tween null.
  tween->SetSnapping(snapping);
  return Targeted(std::move(tween), t);
}
}  // namespace

std::shared_ptr<Tweener> DOMoveX(const Ref<Transform>& t, float to, float duration, bool snapping) {
  return MoveAxis(t, 0, to, duration, snapping, "DOMoveX");
}

std::shared_ptr<Tweener> DOMoveY(const Ref<Transform>& t, float to, float duration, bool snapping) {
  return MoveAxis(t, 1, to, duration, snapping, "DOMoveY");
}

std::shared_ptr<Tweener> DORotate(const Ref<Transform>& t, Vector3 eulerAngles, float duration, RotateMode mode) {
  Require(t, "DORotate");
  auto get = Getter<Transform, Vector3>(t, &WorldEuler);
  auto set = Setter<Transform, Vector3>(t, &SetWorldEuler);
  // Both branches work on world Euler angles and the same end; the mode picks the tweener class,
  // and modes other than Fast take the plain one.
  if (mode == RotateMode::Fast)
    return Targeted(std::make_shared<ShortestRotationTweener>(get, set, eulerAngles, duration, DOTween::kDefaultEase), t);
  return Targeted(std::make_shared<ValueTweener<Vector3>>(get, set, eulerAngles, duration, DOTween::kDefaultEase), t);
}

std::shared_ptr<Tweener> DOScale(const Ref<Transform>& t, Vector3 to, float duration) {
  Require(t, "DOScale");
  return Targeted(std::make_shared<ValueTweener<Vector3>>(Getter<Transform, Vector3>(t, &LocalScale),
                                                          Setter<Transform, Vector3>(t, &SetLocalScale), to, duration,
                                                          DOTween::kDefaultEase),
                  t);
}

std::shared_ptr<Tweener> DOPunchPosition(const Ref<Transform>& t, Vector3 punch, float duration, int vibrato,
                                         float elasticity, bool snapping) {
  Require(t, "DOPunchPosition");
  // The punch shape and the duration stand in place of an end value, and no ease is passed.
  auto tween = std::make_shared<OffsetTweener>(Getter<Transform, Vector3>(t, &LocalPosition),
                                               Setter<Transform, Vector3>(t, &SetLocalPosition),
                                               PunchShape(punch, vibrato, elasticity), duration);
  tween->SetSnapping(snapping);
  return Targeted(std::move(tween), t);
}

std::shared_ptr<Tweener> DOPunchScale(const Ref<Transform>& t, Vector3 punch, float duration, int vibrato,
                                      float elasticity) {
  Require(t, "DOPunchScale");
  return Targeted(std::make_shared<OffsetTweener>(Getter<Transform, Vector3>(t, &LocalScale),
                                                  Setter<Transform, Vector3>(t, &SetLocalScale),
                                                  PunchShape(punch, vibrato, elasticity), duration),
                  t);
}

std::shared_ptr<Tweener> DOShakeScale(const Ref<Transform>& t, float duration, Vector3 strength, int vibrato,
                                      float randomness, bool fadeOut) {
  Require(t, "DOShakeScale");
  // duration goes in twice, to the shape and to the tweener; keep the two equal.
  return Targeted(std::make_shared<OffsetTweener>(Getter<Transform, Vector3>(t, &LocalScale),
                                                  Setter<Transform, Vector3>(t, &SetLocalScale),
                                                  ShakeShape(duration, strength, vibrato, randomness, fadeOut), duration),
                  t);
}

std::shared_ptr<Tweener> DOFade(const Ref<Graphic>& g, float alpha, float duration) {
  Require(g, "DOFade");
  // The target is the graphic itself, and DOTween::Kill compares pointers, so killing by the
  // graphic's transform does not reach this tween.
  return Targeted(std::make_shared<ValueTweener<float>>(Getter<Graphic, float>(g, &Alpha), Setter<Graphic, float>(g, &SetAlpha),
                                                        alpha, duration, DOTween::kDefaultEase),
                  g);
}

std::shared_ptr<Tweener> DOColor(const Ref<Graphic>& g, Color to, float duration) {
  Require(g, "DOColor");
  return Targeted(std::make_shared<ValueTweener<Color>>(Getter<Graphic, Color>(g, &GraphicColor),
                                                        Setter<Graphic, Color>(g, &SetGraphicColor), to, duration,
                                                        DOTween::kDefaultEase),
                  g);
}

std::shared_ptr<Tweener> DOSizeDelta(const Ref<RectTransform>& rt, Vector2 to, float duration, bool snapping) {
  Require(rt, "DOSizeDelta");
  auto tween = std::make_shared<ValueTweener<Vector2>>(Getter<RectTransform, Vector2>(rt, &SizeDelta),
                                                       Setter<RectTransform, Vector2>(rt, &SetSizeDelta), to, duration,
                                                       DOTween::kDefaultEase);
  tween->SetSnapping(snapping);
  return Targeted(std::move(tween), rt);
}

std::shared_ptr<Tweener> DOText(const Ref<Text>& text, std::string to, float duration, bool richText) {
  Require(text, "DOText");
  // These lambdas follow Getter and Setter: they lock the Ref on each call, read a default string
  // from a destroyed text and write nothing to it.
  auto get = [text] {
    auto p = text.lock();
    return p ? p->text : std::string();
  };
  auto set = [text](std::string v) {
    if (auto p = text.lock()) p->text = std::move(v);
  };
  return Targeted(std::make_shared<TextTweener>(get, set, std::move(to), duration, richText, DOTween::kDefaultEase), text);
}

}  // namespace engine::tween
