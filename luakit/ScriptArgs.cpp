#include "luakit/ScriptArgs.h"

#include <algorithm>

namespace luakit {

Rest::Rest(lua_State* L, detail::StateCore& core, int first)
    : L_(L), core_(&core), first_(first), count_(std::max(0, lua_gettop(L) - first + 1)) {}

ScriptValue Rest::at(int i) const {
  if (i < 0 || i >= count_) return ScriptValue();
  return detail::ToValue(L_, *core_, first_ + i);
}

ScriptValues Rest::values() const {
  ScriptValues out;
  out.reserve(static_cast<size_t>(count_));
  for (int i = 0; i < count_; ++i) out.push_back(at(i));
  return out;
}

namespace detail {

StateCore& CoreForRaw(lua_State* L) {
  StateCore* c = CoreOf(L);
  if (!c) throw BindError("not a script state of the kit");
  return *c;
}

}  // namespace detail

}  // namespace luakit
