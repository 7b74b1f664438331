#pragma once
// The script area's script-visible classes, one registration function each; the core's list
// (core/CoreLuaClasses.cpp) calls them.
struct lua_State;

namespace core {

void RegisterScriptHost(lua_State* L);
void RegisterCoroutineHost(lua_State* L);
void RegisterLuaComponent(lua_State* L);
void RegisterLuaObjectBinder(lua_State* L);
void RegisterLuaEventForwarders(lua_State* L);

// Registers the script-visible classes of the whole core, then the other subsystems' list that
// the executable hands in. Declared here because the host's script state registers it when it
// opens; defined at the top of core/ (CoreLuaClasses.cpp), the one file that names every area.
void RegisterCoreClasses(lua_State* L);

}  // namespace core
