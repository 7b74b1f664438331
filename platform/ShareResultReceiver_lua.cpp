// ShareResultReceiver for scripts: SetCallback(fn), fn getting each share result's JSON text
// (results that came before are handed over at once, in order).
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "platform/PlatformLuaClasses.h"
#include "platform/ShareResultReceiver.h"

namespace platform {

void RegisterShareResultReceiver(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<ShareResultReceiver>(state, "ShareResultReceiver")
      .Base<engine::Behaviour>()
      .Static("SetCallback", &ShareResultReceiver::SetResultCallback)
      .StaticReadOnly("Instance", [] { return ShareResultReceiver::Instance(); });
}

}  // namespace platform
