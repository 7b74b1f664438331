#pragma once
// The network subsystem's list for the host: its component types for the engine's registry and
// its classes for scripts.
struct lua_State;

namespace net {

// "ConnectionHub", for AddComponent by name and prefabs.
void RegisterNetComponentTypes();
// The classes scripts see (ScriptStateOptions::registerClasses).
void RegisterNetClasses(lua_State* L);

void RegisterConnectionHub(lua_State* L);

}  // namespace net
