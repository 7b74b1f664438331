#pragma once
// The effects area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterSortingOrderSetter(lua_State* L);

}  // namespace ui
