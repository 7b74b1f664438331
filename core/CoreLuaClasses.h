#pragma once
// The script-visible classes of the core, one registration function each.
struct lua_State;

namespace core {

void RegisterBuildFlags(lua_State* L);
void RegisterGameUtility(lua_State* L);
void RegisterGameUtilityValues(lua_State* L);
void RegisterScriptHost(lua_State* L);
void RegisterCoroutineHost(lua_State* L);
void RegisterErrorReporter(lua_State* L);
void RegisterLuaComponent(lua_State* L);
void RegisterLuaObjectBinder(lua_State* L);
void RegisterLuaEventForwarders(lua_State* L);
void RegisterTextLocalizer(lua_State* L);
void RegisterGameUtilityDevice(lua_State* L);
void RegisterManagerAccess(lua_State* L);
void RegisterPlatformServiceStub(lua_State* L);

}  // namespace core
