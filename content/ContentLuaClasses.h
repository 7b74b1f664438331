#pragma once
// The script-visible classes and component types of content delivery.
struct lua_State;

namespace content {

void RegisterRequestSigner(lua_State* L);
void RegisterPrefabLoader(lua_State* L);
void RegisterContentLoader(lua_State* L);
void RegisterZipExtractor(lua_State* L);
void RegisterResumableDownloader(lua_State* L);
void RegisterHttpMessageClient(lua_State* L);
void RegisterDownloadWorker(lua_State* L);
void RegisterContentClasses(lua_State* L);

}  // namespace content
