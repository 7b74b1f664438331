#pragma once
// The start-up area's script-visible classes, one registration function each; the core's list
// (core/CoreLuaClasses.cpp) calls them.
struct lua_State;

namespace core {

void RegisterAppBootstrap(lua_State* L);

}  // namespace core
