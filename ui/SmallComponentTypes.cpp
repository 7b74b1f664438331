// The small UI components, the scroll bar snapper and the drag forwarder by name, with their
// prefab fields.
#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "ui/UiTypes.h"
#include "ui/controls/GrayToggle.h"
#include "ui/controls/NamedPrefabLoader.h"
#include "ui/controls/SmallComponents.h"
#include "ui/controls/ToggleStyleSwitcher.h"
#include "ui/paging/DragEventForwarder.h"
#include "ui/paging/ScrollbarPageSnapper.h"

namespace ui {

void RegisterSmallComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  const std::string gray(GrayToggle::kTypeName), style(ToggleStyleSwitcher::kTypeName);
  const std::string trail(TrailClearer::kTypeName), destroyer(SelfDestroyer::kTypeName);
  const std::string snapper(ScrollbarPageSnapper::kTypeName), forwarder(DragEventForwarder::kTypeName);
  registry.Register<GrayToggle>(gray);
  registry.Register<ToggleStyleSwitcher>(style);
  registry.Register<NamedPrefabLoader>(std::string(NamedPrefabLoader::kTypeName));
  registry.Register<TrailClearer>(trail);
  registry.Register<SelfDestroyer>(destroyer);
  registry.Register<DebugLogBehaviour>(std::string(DebugLogBehaviour::kTypeName));
  registry.Register<EmptyBehaviour>(std::string(EmptyBehaviour::kTypeName));
  registry.Register<ScrollbarPageSnapper>(snapper);
  registry.Register<DragEventForwarder>(forwarder);
  engine::AddFields(registry, gray, GrayToggle::Fields());
  engine::AddFields(registry, style, ToggleStyleSwitcher::Fields());
  engine::AddFields(registry, trail, TrailClearer::Fields());
  engine::AddFields(registry, destroyer, SelfDestroyer::Fields());
  engine::AddFields(registry, snapper, ScrollbarPageSnapper::Fields());
  engine::AddFields(registry, forwarder, DragEventForwarder::Fields());
}

}  // namespace ui
