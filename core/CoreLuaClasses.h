#pragma once
// The core's list for scripts: its script-visible classes, one registration function each, and
// the hook through which the executable adds the other subsystems' lists.
#include <functional>

struct lua_State;

namespace core {

// Registers the script-visible classes of the core, then the other subsystems' list that the
// executable hands in (the core cannot name them).
void RegisterCoreClasses(lua_State* L);
void SetSubsystemClassRegistration(std::function<void(lua_State*)> registerClasses);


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
