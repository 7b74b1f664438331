#include "net/NetLuaClasses.h"

#include "engine/TypeRegistry.h"
#include "net/ConnectionHub.h"

namespace net {

void RegisterNetComponentTypes() { engine::TypeRegistry::Instance().Register<ConnectionHub>(std::string(ConnectionHub::kTypeName)); }

void RegisterNetClasses(lua_State* L) { RegisterConnectionHub(L); }

}  // namespace net
