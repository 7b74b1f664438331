#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();
// TableView, TableViewCell and LuaTableViewSource (part of the above).
void RegisterTableViewTypes();
// SpineAnimationPlayer, AnimatorFloatSetter, TweenEffect and the state-machine behaviour
// AnimatorLuaBridge (part of the above).
void RegisterAnimationComponentTypes();

}  // namespace ui
