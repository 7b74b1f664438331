#pragma once
// The proto loader that scripts call as pb.load(name).
struct lua_State;

namespace core {

class ProtoLoaderBinding {
 public:
  // Sets the loader field of the global pb table, when there is one.
  static void Register(lua_State* L);
  static int LoadProtoFromLua(lua_State* L);
};

}  // namespace core
