#pragma once
// The script-visible classes and component types of content delivery.
struct lua_State;

namespace content {

void RegisterRequestSigner(lua_State* L);
void RegisterZipExtractor(lua_State* L);
// The content subsystem's component types for the engine's registry (PackageInstaller, ZipExtractor).
void RegisterContentComponentTypes();
void RegisterContentClasses(lua_State* L);

}  // namespace content
