#pragma once
// The platform subsystem's classes for scripts (ScriptStateOptions::registerClasses).
struct lua_State;

namespace platform {

void RegisterPlatformClasses(lua_State* L);

void BindClipboardBridge(lua_State* L);

}  // namespace platform
