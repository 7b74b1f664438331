#pragma once
// The script-visible classes of content delivery.
struct lua_State;

namespace content {

void RegisterRequestSigner(lua_State* L);
void RegisterResumableDownloader(lua_State* L);
void RegisterHttpMessageClient(lua_State* L);
void RegisterDownloadWorker(lua_State* L);
// HttpMessageClient, ResumableDownloader and DownloadWorker for the engine's registry.
void RegisterTransferComponentTypes();
void RegisterContentClasses(lua_State* L);

}  // namespace content
