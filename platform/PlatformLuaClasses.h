#pragma once
// The platform subsystem's list for the host: its component types for the engine's registry and
// its classes for scripts (ScriptStateOptions::registerClasses).
struct lua_State;

namespace platform {

// "IAPBridge", "IAPCallbackReceiver", "AttributionTracker", "ShareResultReceiver", for
// AddComponent by name and prefabs.
void RegisterPlatformComponentTypes();
// AppleSignInBridge is not among the classes: nothing in the application starts a sign-in from
// scripts, so neither request is registered for them.
void RegisterPlatformClasses(lua_State* L);

void RegisterClipboardBridge(lua_State* L);
void RegisterIAPBridge(lua_State* L);
void RegisterAttributionTracker(lua_State* L);
void RegisterShareResultReceiver(lua_State* L);

}  // namespace platform
