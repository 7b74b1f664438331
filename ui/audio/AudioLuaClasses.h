#pragma once
// The audio area's script-visible classes, one registration function each; the presentation
// subsystem's list (ui/UiLuaClasses.cpp) calls them.
struct lua_State;

namespace ui {

void RegisterGameAudio(lua_State* L);
void RegisterSoundTrigger(lua_State* L);

}  // namespace ui
