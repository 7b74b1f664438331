#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();
}  // namespace ui

namespace engine {
class TypeRegistry;
}

namespace ui {
// GrayToggle, ToggleStyleSwitcher, the small components, ScrollbarPageSnapper, DragEventForwarder.
void RegisterSmallComponentTypes(engine::TypeRegistry& registry);

}  // namespace ui
