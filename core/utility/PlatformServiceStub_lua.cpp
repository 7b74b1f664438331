// PlatformServiceStub for scripts: PlatformServiceStub.Instance and its empty services.
#include "core/utility/PlatformServiceStub.h"
#include "core/utility/UtilityLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

void RegisterPlatformServiceStub(lua_State* L) {
  luakit::Class<PlatformServiceStub>(*luakit::ScriptState::Of(L), "PlatformServiceStub")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return PlatformServiceStub::Instance(); })
      .Method("Request1", &PlatformServiceStub::Request1)
      .Method("Request2", &PlatformServiceStub::Request2)
      .Method("Request3", &PlatformServiceStub::Request3)
      .Method("Flag", &PlatformServiceStub::Flag);
}

}  // namespace core
