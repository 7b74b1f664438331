#pragma once
// Registers the presentation components by name.
namespace ui {

void RegisterUiComponentTypes();
// SpineAnimationPlayer, AnimatorFloatSetter, TweenEffect and the state-machine behaviour
// AnimatorLuaBridge (part of the above).
void RegisterAnimationComponentTypes();
// GrayToggle, ToggleStyleSwitcher, the small components, ScrollbarPageSnapper and
// DragEventForwarder (part of the above).
void RegisterSmallComponentTypes();
// DragAxisController and PageSnapScroller; not called yet: they link only against a built
// ScrollRect (engine/ui/ScrollRect.cpp), and RegisterUiComponentTypes calls it from then on.
void RegisterPagingTypes();

}  // namespace ui
