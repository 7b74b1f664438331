/*
 * Both entry points end in one write of the same fixed Animator parameter, unclamped.
 */
#include "ui/animation/AnimatorFloatSetter.h"

#include "ui/settings/UiSettings.h"

namespace ui {

void AnimatorFloatSetter::SetValue(float value) { TargetAnimator->SetFloat(settings::kAnimatorFloatParameter, value); }

void AnimatorFloatSetter::OnValueChanged(float value) { SetValue(value); }

}  // namespace ui
