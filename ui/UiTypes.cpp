#include "ui/UiTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "ui/animation/AnimatorFloatSetter.h"
#include "ui/animation/AnimatorLuaBridge.h"
#include "ui/animation/SpineAnimationPlayer.h"
#include "ui/animation/TweenEffect.h"
#include "ui/audio/GameAudio.h"
#include "ui/audio/SoundTrigger.h"
#include "ui/capture/CameraSnapshot.h"
#include "ui/capture/ScreenshotSaver.h"
#include "ui/effects/GradientEffect.h"
#include "ui/effects/MeshCombiner.h"
#include "ui/effects/SortingOrderSetter.h"
#include "ui/effects/VerticalGradientEffect.h"
#include "ui/fitting/CanvasMatchChooser.h"
#include "ui/fitting/CoverFitter.h"
#include "ui/fitting/FitToWidthScaler.h"
#include "ui/fitting/ScaleReference.h"
#include "ui/screens/LoadingPanel.h"
#include "ui/screens/LocalizedContentBinder.h"
#include "ui/screens/StartupScreen.h"
#include "ui/tableview/LuaTableViewSource.h"
#include "ui/tableview/TableView.h"
#include "ui/tableview/TableViewCell.h"

namespace ui {

namespace {
// The screen-fitting components, with the references and numbers prefabs set.
void RegisterScreenFittingTypes(engine::TypeRegistry& registry) {
  const std::string cover(CoverFitter::kTypeName), fit(FitToWidthScaler::kTypeName);
  registry.Register<CoverFitter>(cover);
  registry.Register<ScaleReference>(std::string(ScaleReference::kTypeName));
  registry.Register<CanvasMatchChooser>(std::string(CanvasMatchChooser::kTypeName));
  registry.Register<FitToWidthScaler>(fit);
  registry.AddField(cover, engine::MakeField("Bounds", &CoverFitter::Bounds));
  registry.AddField(cover, engine::MakeField("ScaledTarget", &CoverFitter::ScaledTarget));
  registry.AddField(fit, engine::MakeField("Target", &FitToWidthScaler::Target));
  registry.AddField(fit, engine::MakeField("WidthFactor", &FitToWidthScaler::WidthFactor));
}
}  // namespace

void RegisterTableViewTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<TableViewCell>(std::string(TableViewCell::kTypeName));
  registry.Register<TableView>(std::string(TableView::kTypeName));
  const std::string source(LuaTableViewSource::kTypeName);
  registry.Register<LuaTableViewSource>(source);
  registry.AddField(source, engine::MakeField("LuaScript", &LuaTableViewSource::LuaScript));
  registry.AddField(source, engine::MakeField("Table", &LuaTableViewSource::Table));
  registry.AddField(source, engine::MakeField("CellTemplate", &LuaTableViewSource::CellTemplate));
  registry.AddField(source, engine::MakeField("RowCountFunction", &LuaTableViewSource::RowCountFunction));
  registry.AddField(source, engine::MakeField("RowHeightFunction", &LuaTableViewSource::RowHeightFunction));
  registry.AddField(source, engine::MakeField("CellFunction", &LuaTableViewSource::CellFunction));
  registry.AddField(source, engine::MakeField("CreatedCells", &LuaTableViewSource::CreatedCells));
}

void RegisterUiComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<StartupScreen>("StartupScreen");
  registry.Register<GameAudio>(std::string(GameAudio::kTypeName));
  registry.Register<SoundTrigger>(std::string(SoundTrigger::kTypeName));
  registry.Register<CameraSnapshot>(std::string(CameraSnapshot::kTypeName));
  registry.Register<ScreenshotSaver>(std::string(ScreenshotSaver::kTypeName));
  const std::string trigger(SoundTrigger::kTypeName);
  registry.AddField(trigger, engine::MakeField("SoundName", &SoundTrigger::SoundName));
  registry.AddField(trigger, engine::MakeField("TriggerA", &SoundTrigger::TriggerA));
  registry.AddField(trigger, engine::MakeField("TriggerB", &SoundTrigger::TriggerB));
  registry.AddField(trigger, engine::MakeField("TriggerC", &SoundTrigger::TriggerC));
  RegisterScreenFittingTypes(registry);
  const std::string panel(LoadingPanel::kTypeName);
  registry.Register<LoadingPanel>(panel);
  registry.AddField(panel, engine::MakeField("Root", &LoadingPanel::Root));
  registry.AddField(panel, engine::MakeField("Animator", &LoadingPanel::Animator));
  registry.AddField(panel, engine::MakeField("Enabled", &LoadingPanel::Enabled));
  registry.Register<LocalizedContentBinder>(std::string(LocalizedContentBinder::kTypeName));
  const std::string sorting(SortingOrderSetter::kTypeName);
  registry.Register<SortingOrderSetter>(sorting);
  registry.AddField(sorting, engine::MakeField("Order", &SortingOrderSetter::Order));
  registry.AddField(sorting, engine::MakeField("IsUI", &SortingOrderSetter::IsUI));
  const std::string combiner(MeshCombiner::kTypeName);
  registry.Register<MeshCombiner>(combiner);
  registry.AddField(combiner, engine::MakeField("HiddenSourceA", &MeshCombiner::HiddenSourceA));
  registry.AddField(combiner, engine::MakeField("HiddenSourceB", &MeshCombiner::HiddenSourceB));
  const std::string gradient(GradientEffect::kTypeName);
  registry.Register<GradientEffect>(gradient, "BaseMeshEffect");
  registry.AddField(gradient, engine::MakeField("Horizontal", &GradientEffect::Horizontal));
  registry.AddField(gradient, engine::MakeField("Vertical", &GradientEffect::Vertical));
  registry.Register<VerticalGradientEffect>(std::string(VerticalGradientEffect::kTypeName), "BaseMeshEffect");
  RegisterAnimationComponentTypes();
  RegisterTableViewTypes();
  RegisterSmallComponentTypes();
  RegisterPagingTypes();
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
