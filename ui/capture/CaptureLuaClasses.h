#pragma once
// The capture area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterCameraSnapshot(lua_State* L);
void RegisterScreenshotSaver(lua_State* L);

}  // namespace ui
