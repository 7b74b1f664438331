#pragma once
// The tableview area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterTableView(lua_State* L);
void RegisterLuaTableViewSource(lua_State* L);

}  // namespace ui
