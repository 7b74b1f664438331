// The event forwarders and the back-key handler as script classes, so that scripts add them by
// name (go:AddComponent("LuaPointerHandler")) and see them as what they are. They have no
// members of their own: the engine drives them.
#include "core/script/BackKeyHandler.h"
#include "core/script/LuaEventForwarder.h"
#include "core/script/ScriptLuaClasses.h"
#include "luakit/Binder.h"

namespace core {

void RegisterLuaEventForwarders(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<LuaEventForwarder>(state, "LuaEventForwarder").Base<engine::Behaviour>();
  luakit::Class<LuaApplicationHandler>(state, "LuaApplicationHandler").Base<LuaEventForwarder>();
  luakit::Class<LuaDragHandler>(state, "LuaDragHandler").Base<LuaEventForwarder>();
  luakit::Class<LuaDropHandler>(state, "LuaDropHandler").Base<LuaEventForwarder>();
  luakit::Class<LuaPointerHandler>(state, "LuaPointerHandler").Base<LuaEventForwarder>();
  luakit::Class<LuaUpdateHandler>(state, "LuaUpdateHandler").Base<LuaEventForwarder>();
  luakit::Class<BackKeyHandler>(state, "BackKeyHandler").Base<engine::Behaviour>();
}

}  // namespace core
