#pragma once
// The platform subsystem's list for the host: its component types for the engine's registry and
// its classes for scripts (ScriptStateOptions::registerClasses).
struct lua_State;

namespace platform {

// "IAPBridge", "IAPCallbackReceiver", "AttributionTracker", "ShareResultReceiver", for
// AddComponent by name and prefabs.
void RegisterPlatformComponentTypes();
void RegisterPlatformClasses(lua_State* L);

void BindClipboardBridge(lua_State* L);
void BindIAPBridge(lua_State* L);
void BindAttributionTracker(lua_State* L);
void BindAppleSignInBridge(lua_State* L);
void BindShareResultReceiver(lua_State* L);

}  // namespace platform
