#pragma once
// The screens area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterPlatformFacade(lua_State* L);
void RegisterLoadingPanel(lua_State* L);
void RegisterLocalizedContentBinder(lua_State* L);

}  // namespace ui
