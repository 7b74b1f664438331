#include "ui/UiTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "ui/AnimatorFloatSetter.h"
#include "ui/AnimatorLuaBridge.h"
#include "ui/GameAudio.h"
#include "ui/SoundTrigger.h"
#include "ui/SpineAnimationPlayer.h"
#include "ui/StartupScreen.h"
#include "ui/TweenEffect.h"

namespace ui {

void RegisterUiComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<StartupScreen>("StartupScreen");
  registry.Register<GameAudio>(std::string(GameAudio::kTypeName));
  registry.Register<SoundTrigger>(std::string(SoundTrigger::kTypeName));
  const std::string trigger(SoundTrigger::kTypeName);
  registry.AddField(trigger, engine::MakeField("SoundName", &SoundTrigger::SoundName));
  registry.AddField(trigger, engine::MakeField("TriggerA", &SoundTrigger::TriggerA));
  registry.AddField(trigger, engine::MakeField("TriggerB", &SoundTrigger::TriggerB));
  registry.AddField(trigger, engine::MakeField("TriggerC", &SoundTrigger::TriggerC));
  RegisterAnimationComponentTypes();
  RegisterSmallComponentTypes();
}

void RegisterAnimationComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  const std::string player(SpineAnimationPlayer::kTypeName);
  registry.Register<SpineAnimationPlayer>(player);
  registry.AddField(player, engine::MakeField("Skeleton", &SpineAnimationPlayer::Skeleton));
  registry.AddField(player, engine::MakeField("AnimationName", &SpineAnimationPlayer::AnimationName));
  registry.AddField(player, engine::MakeField("Loop", &SpineAnimationPlayer::Loop));
  const std::string setter(AnimatorFloatSetter::kTypeName);
  registry.Register<AnimatorFloatSetter>(setter);
  registry.AddField(setter, engine::MakeField("TargetAnimator", &AnimatorFloatSetter::TargetAnimator));
  const std::string effect(TweenEffect::kTypeName);
  registry.Register<TweenEffect>(effect);
  registry.AddField(effect, engine::MakeField("TweenTarget", &TweenEffect::TweenTarget));
  engine::StateMachineBehaviourRegistry::Instance().Register<AnimatorLuaBridge>(std::string(AnimatorLuaBridge::kTypeName));
}

}  // namespace ui
