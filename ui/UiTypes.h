#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();

}  // namespace ui
