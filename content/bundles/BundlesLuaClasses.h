#pragma once
// The bundles area's script-visible classes, one registration function each; the content
// subsystem's list (content/ContentLuaClasses.cpp) calls them.
struct lua_State;

namespace content {

void RegisterPrefabLoader(lua_State* L);
void RegisterContentLoader(lua_State* L);

}  // namespace content
