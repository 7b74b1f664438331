// ClipboardBridge for scripts: ClipboardBridge.CopyText(text), ClipboardBridge.GetText() (nil
// when the pasteboard holds no text), a constructor and text conversion.
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "platform/ClipboardBridge.h"
#include "platform/PlatformLuaClasses.h"

namespace platform {

void RegisterClipboardBridge(lua_State* L) {
  luakit::ScriptState* state = luakit::ScriptState::Of(L);
  if (!state) throw luakit::BindError("ClipboardBridge: the Lua state has no script state");
  luakit::Class<ClipboardBridge>(*state, "ClipboardBridge")
      .Constructor<>()
      .Static("CopyText", &ClipboardBridge::CopyText)
      .Static("GetText", &ClipboardBridge::GetText)
      .ToString([](const ClipboardBridge&) { return std::string("ClipboardBridge"); });
}

}  // namespace platform
