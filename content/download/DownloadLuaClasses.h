#pragma once
// The download area's script-visible classes, one registration function each; the content
// subsystem's list (content/ContentLuaClasses.cpp) calls them.
struct lua_State;

namespace content {

void RegisterResumableDownloader(lua_State* L);
void RegisterDownloadWorker(lua_State* L);

}  // namespace content
