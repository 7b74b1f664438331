#pragma once
// The settings area's script-visible classes, one registration function each; the core's list
// (core/CoreLuaClasses.cpp) calls them.
struct lua_State;

namespace core {

void RegisterBuildFlags(lua_State* L);

}  // namespace core
