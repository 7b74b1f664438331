#pragma once
// The script-visible classes of content delivery.
struct lua_State;

namespace content {

void RegisterRequestSigner(lua_State* L);
void RegisterPrefabLoader(lua_State* L);
void RegisterBundleManager(lua_State* L);
void RegisterContentClasses(lua_State* L);

}  // namespace content
