#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();
// TableView, TableViewCell and LuaTableViewSource (part of the above).
void RegisterTableViewTypes();

}  // namespace ui
