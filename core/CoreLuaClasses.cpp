#include "core/CoreLuaClasses.h"

#include "core/utility/HostHooks.h"

namespace core {

void RegisterCoreClasses(lua_State* L) {
  RegisterBuildFlags(L);
  RegisterGameUtility(L);
  RegisterGameUtilityValues(L);
  RegisterScriptHost(L);
  RegisterAppBootstrap(L);
  RegisterCoroutineHost(L);
  RegisterErrorReporter(L);
  RegisterLuaComponent(L);
  RegisterLuaObjectBinder(L);
  RegisterLuaEventForwarders(L);
  RegisterTextLocalizer(L);
  RegisterGameUtilityDevice(L);
  RegisterManagerAccess(L);
  RegisterPlatformServiceStub(L);
  HostHooks::subsystemClasses.Call(L);
}

}  // namespace core
