#pragma once
// The install area's script-visible classes, one registration function each; the content
// subsystem's list (content/ContentLuaClasses.cpp) calls them.
struct lua_State;

namespace content {

void RegisterZipExtractor(lua_State* L);

}  // namespace content
