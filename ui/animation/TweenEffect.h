#pragma once
// A fixed set of tweens on a UI graphic, as targets for UI events, and Reset, which puts the
// graphic back as it was when the component started. Moves act on the world position, fades on
// the graphic's alpha, the rotation on the world rotation:
//   Action1: y to 100 in 1 s, snapping to whole units;   Action2: alpha to 0.1 in 2 s;
//   Action3: rotate to (0, 0, 180) in 1 s, the short way;
//   Action4: a sequence: x to 300 in 2 s and back to 0 in 2 s (snapping), a 1 s pause, alpha to
//            0 in 2 s and back to 1 in 1 s; then the line settings::kTweenEffectSequenceDone;
//   Action5: x to 400 in 2 s, then Reset.
// Reset restores the saved position, colour and rotation and then kills every running tween
// of the game without completing it, not only this component's (the tween library's kill-all).
// Without TweenTarget an action throws engine::MissingReferenceError.
#include <memory>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace ui {

class TweenEffect : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TweenEffect";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::Graphic> TweenTarget;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("TweenTarget", &TweenEffect::TweenTarget));
  }
  engine::Vector3 SavedPosition;
  engine::Color SavedColor;
  engine::Quaternion SavedRotation;
  std::shared_ptr<engine::tween::Tween> LastTween;  // the tween of the last single action

  void Action1();
  void Action2();
  void Action3();
  void Action4();
  void Action5();
  void Reset();

  void Start() override;
};

}  // namespace ui
