#pragma once
// The log area's script-visible classes, one registration function each; the core's list
// (core/CoreLuaClasses.cpp) calls them.
struct lua_State;

namespace core {

void RegisterErrorReporter(lua_State* L);

}  // namespace core
