#pragma once
// Writes one float parameter (settings::kAnimatorFloatParameter) of an Animator from a UI event
// such as a slider's value change. Without TargetAnimator both operations throw
// engine::MissingReferenceError.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/anim/Animator.h"

namespace ui {

class AnimatorFloatSetter : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AnimatorFloatSetter";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::Animator> TargetAnimator;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("TargetAnimator", &AnimatorFloatSetter::TargetAnimator));
  }

  void SetValue(float value);
  void OnValueChanged(float value);  // the same, as a UI event's target
};

}  // namespace ui
