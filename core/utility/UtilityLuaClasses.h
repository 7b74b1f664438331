#pragma once
// The utility area's script-visible classes, one registration function each; the core's list
// (core/CoreLuaClasses.cpp) calls them.
struct lua_State;

namespace core {

// Scripts' one GameUtility module, built from three classes: RegisterGameUtility makes it with
// the folders and files (core/files GameUtility), the other two add ValueUtility and SceneUtility,
// and DeviceUtility.
void RegisterGameUtility(lua_State* L);
void RegisterGameUtilityValues(lua_State* L);
void RegisterTextLocalizer(lua_State* L);
void RegisterGameUtilityDevice(lua_State* L);
void RegisterManagerAccess(lua_State* L);
void RegisterPlatformServiceStub(lua_State* L);

}  // namespace core
