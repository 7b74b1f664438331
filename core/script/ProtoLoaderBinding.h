#pragma once
// The proto loader that scripts call as pb.load(name).
struct lua_State;

namespace core {

class ProtoLoaderBinding {
 public:
  // Hands pb.load's loader to the state; the pb module, opened after, sets it in its table.
  static void Register(lua_State* L);
  static int LoadProtoFromLua(lua_State* L);
};

}  // namespace core
