#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();
// TableView, TableViewCell and LuaTableViewSource (part of the above).
void RegisterTableViewTypes();
// SpineAnimationPlayer, AnimatorFloatSetter, TweenEffect and the state-machine behaviour
// AnimatorLuaBridge (part of the above).
void RegisterAnimationComponentTypes();
// GrayToggle, ToggleStyleSwitcher, the small components, ScrollbarPageSnapper and
// DragEventForwarder (part of the above).
void RegisterSmallComponentTypes();
// DragAxisController and PageSnapScroller (part of the above).
void RegisterPagingTypes();

}  // namespace ui
