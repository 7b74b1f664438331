#pragma once
// The arabic area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterArabicTextShaper(lua_State* L);

}  // namespace ui
