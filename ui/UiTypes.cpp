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
  engine::AddFields(registry, cover, CoverFitter::Fields());
  engine::AddFields(registry, fit, FitToWidthScaler::Fields());
}
}  // namespace

void RegisterTableViewTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<TableViewCell>(std::string(TableViewCell::kTypeName));
  registry.Register<TableView>(std::string(TableView::kTypeName));
  const std::string source(LuaTableViewSource::kTypeName);
  registry.Register<LuaTableViewSource>(source);
  engine::AddFields(registry, source, LuaTableViewSource::Fields());
}

void RegisterUiComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<StartupScreen>("StartupScreen");
  registry.Register<GameAudio>(std::string(GameAudio::kTypeName));
  registry.Register<SoundTrigger>(std::string(SoundTrigger::kTypeName));
  registry.Register<CameraSnapshot>(std::string(CameraSnapshot::kTypeName));
  registry.Register<ScreenshotSaver>(std::string(ScreenshotSaver::kTypeName));
  const std::string trigger(SoundTrigger::kTypeName);
  engine::AddFields(registry, trigger, SoundTrigger::Fields());
  RegisterScreenFittingTypes(registry);
  const std::string panel(LoadingPanel::kTypeName);
  registry.Register<LoadingPanel>(panel);
  engine::AddFields(registry, panel, LoadingPanel::Fields());
  registry.Register<LocalizedContentBinder>(std::string(LocalizedContentBinder::kTypeName));
  const std::string sorting(SortingOrderSetter::kTypeName);
  registry.Register<SortingOrderSetter>(sorting);
  engine::AddFields(registry, sorting, SortingOrderSetter::Fields());
  const std::string combiner(MeshCombiner::kTypeName);
  registry.Register<MeshCombiner>(combiner);
  engine::AddFields(registry, combiner, MeshCombiner::Fields());
  const std::string gradient(GradientEffect::kTypeName);
  registry.Register<GradientEffect>(gradient, "BaseMeshEffect");
  engine::AddFields(registry, gradient, GradientEffect::Fields());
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
  engine::AddFields(registry, player, SpineAnimationPlayer::Fields());
  const std::string setter(AnimatorFloatSetter::kTypeName);
  registry.Register<AnimatorFloatSetter>(setter);
  engine::AddFields(registry, setter, AnimatorFloatSetter::Fields());
  const std::string effect(TweenEffect::kTypeName);
  registry.Register<TweenEffect>(effect);
  engine::AddFields(registry, effect, TweenEffect::Fields());
  engine::StateMachineBehaviourRegistry::Instance().Register<AnimatorLuaBridge>(std::string(AnimatorLuaBridge::kTypeName));
}

}  // namespace ui
