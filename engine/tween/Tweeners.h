#pragma once
// The kinds of tweener the library makes: a value between a start and an end (numbers and
// vectors, through a getter and a setter), a punch or a shake around the start (vectors), and
// a text written over the start text. The shortcuts (TweenShortcuts.h) and DOTween::To build on
// these.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// Per-type arithmetic of a tweened value.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline Color Lerp(const Color& a, const Color& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
inline float Snap(float v) { return std::round(v); }
inline Vector2 Snap(Vector2 v) { return {Snap(v.x), Snap(v.y)}; }
inline Vector3 Snap(Vector3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }
inline Color Snap(const Color& c) { return c; }  // channels are 0..1: nothing to round

// From the value the getter reads when the tween starts to `end`. Incremental loops go on from
// where the previous loop ended.
template <class T>
class ValueTweener : public Tweener {
 public:
  ValueTweener(std::function<T()> getter, std::function<void(T)> setter, T end, double duration, Ease ease)
      : Tweener(duration, ease), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
  const T& startValue() const { return start_; }
  const T& endValue() const { return end_; }

 protected:
  void Startup() override { start_ = getter_(); }
  void Apply(float eased, int loop) override {
    T v = Lerp(start_, end_, static_cast<float>(loop) + eased);
    if (snapping_) v = Snap(v);
    setter_(v);
  }

  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T end_;
  T start_{};
};

// A rotation in Euler angles the short way round: each angle turns by at most 180 degrees to
// reach the end angle (the library's default rotation mode).
class ShortestRotationTweener : public ValueTweener<Vector3> {
 public:
  using ValueTweener<Vector3>::ValueTweener;

 protected:
  void Startup() override;
};

// A vector that moves away from its start and back by a shape over the tween's progress: the
// start plus shape(progress); shapes end at zero, so the value ends where it started.
class OffsetTweener : public Tweener {
 public:
  using Shape = std::function<Vector3(float progress)>;
  OffsetTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Shape shape, double duration)
      : Tweener(duration, Ease::Linear), getter_(std::move(getter)), setter_(std::move(setter)), shape_(std::move(shape)) {}
  const Vector3& startValue() const { return start_; }

 protected:
  void Startup() override { start_ = getter_(); }
  void Apply(float eased, int) override {
    Vector3 v = start_ + shape_(eased);
    if (snapping_) v = Snap(v);
    setter_(v);
  }

 private:
  std::function<Vector3()> getter_;
  std::function<void(Vector3)> setter_;
  Shape shape_;
  Vector3 start_;
};

// A punch: out along `punch` and back, `vibrato` swings that shrink to nothing by the end;
// `elasticity` (0..1) is how far the swings go back past the start (0: never past it).
OffsetTweener::Shape PunchShape(Vector3 punch, int vibrato, float elasticity);
// A shake: about vibrato × duration jolts of up to `strength` on each axis, alternating in
// direction and, with `randomness` (0..180), that much random (drawn from the engine's
// generator, engine::Random, when the shake is made: InitState makes shakes repeatable);
// with fadeOut they shrink to nothing by the end. It ends at the start.
OffsetTweener::Shape ShakeShape(float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut);

// A text written over the start text: at progress p, the first p of the end text's characters
// (a UTF-8 sequence counting as one), then the start text without its first p of characters,
// so the end text stands alone at the end. With rich text a markup tag (`<...>`) of the end
// text appears whole and takes no time; the start text's tags are left out.
class TextTweener : public Tweener {
 public:
  TextTweener(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string end,
              double duration, bool richText, Ease ease);

 protected:
  void Startup() override;
  void Apply(float eased, int) override;

 private:
  std::function<std::string()> getter_;
  std::function<void(std::string)> setter_;
  std::vector<std::pair<std::string, bool>> end_;    // units of the end text; true: a tag
  std::vector<std::pair<std::string, bool>> start_;  // units of the start text
  size_t endChars_ = 0;
  bool richText_;
};

}  // namespace engine::tween
