#include "core/CoreLuaClasses.h"

namespace core {

namespace {
std::function<void(lua_State*)>& Extra() {
  static std::function<void(lua_State*)> extra;
  return extra;
}
}  // namespace

void SetSubsystemClassRegistration(std::function<void(lua_State*)> registerClasses) {
  Extra() = std::move(registerClasses);
}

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
  if (Extra()) Extra()(L);
}

}  // namespace core
