#include "luakit/ScriptArgChecks.h"

#include <cmath>
#include <limits>

namespace luakit::detail {

void ThrowAtPlace(int index, std::string_view what) {
  throw ArgErrorAsIs("bad argument #" + std::to_string(index) + " (" + std::string(what) + ")");
}

bool IsNumberInt32(double d) {
  return d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max() && d == std::trunc(d);
}

TransformOf TransformAt(lua_State* L, int i) {
  engine::Object* o = luakit::ToObject(L, i);
  if (auto* t = dynamic_cast<engine::Transform*>(o)) return {engine::Ref<engine::Transform>::FromRaw(t)};
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) return {go->transform()};
  ThrowAtPlace(i, "Transform or GameObject expected");
}

PlainValue PlainValueAt(lua_State* L, StateCore& c, int i) {
  switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
      return {ToValue(L, c, i), {}};
    default:
      if (engine::Object* o = luakit::ToObject(L, i)) return {{}, std::string(o->TypeName())};
      return {{}, luaL_typename(L, i)};
  }
}

int PushMainThread(lua_State* L, ScriptState* state) {
  if (!state || !state->L() || CoreOf(state->L()) != CoreOf(L)) return 0;
  lua_pushthread(state->L());
  lua_xmove(state->L(), L, 1);
  return 1;
}

}  // namespace luakit::detail
