#pragma once
// Writes one float parameter (settings::kAnimatorFloatParameter) of an Animator from a UI event
// such as a slider's value change. Without TargetAnimator both operations throw
// engine::MissingReferenceError.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/anim/Animator.h"

namespace ui {

class AnimatorFloatSetter : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AnimatorFloatSetter";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::Animator> TargetAnimator;

  void SetValue(float value);
  void OnValueChanged(float value);  // the same, as a UI event's target
};

}  // namespace ui
