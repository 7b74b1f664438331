// AttributionTracker for scripts: the component (added by name), with TokenSent read only.
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "platform/AttributionTracker.h"
#include "platform/PlatformLuaClasses.h"

namespace platform {

void RegisterAttributionTracker(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<AttributionTracker>(state, "AttributionTracker")
      .Base<engine::Behaviour>()
      .ReadOnly("TokenSent", &AttributionTracker::tokenSent);
}

}  // namespace platform
