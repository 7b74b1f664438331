#include "core/script/ProtoLoaderBinding.h"

#include <lua.hpp>

#include "core/native/PbModule.h"
#include "core/script/NativeScriptBridge.h"
#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"
#include "luakit/Lua.h"

namespace core {

void ProtoLoaderBinding::Register(lua_State* L) { SetPbSchemaLoader(L, LoadProtoFromLua); }

int ProtoLoaderBinding::LoadProtoFromLua(lua_State* L) {
  int n = lua_gettop(L);
  if (n != 1) {
    engine::Debug::LogWarning("pb.load expects exactly one argument, got " + std::to_string(n));
    return 0;
  }
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    engine::Debug::LogWarning(std::string("pb.load expects a schema name, got a ") + luaL_typename(L, 1));
    return 0;
  }
  std::string name = luakit::CheckText(L, 1);
  return luakit::Guard(L, [&] {
    NativeScriptBridge::LoadProto(name);
    return 0;
  });
}

}  // namespace core
