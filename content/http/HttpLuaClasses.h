#pragma once
// The HTTP area's script-visible classes, one registration function each; the content
// subsystem's list (content/ContentLuaClasses.cpp) calls them.
struct lua_State;

namespace content {

void RegisterRequestSigner(lua_State* L);
void RegisterHttpMessageClient(lua_State* L);

}  // namespace content
