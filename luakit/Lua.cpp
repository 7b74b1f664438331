#include "luakit/Lua.h"

#include <limits>

#include "luakit/Binder.h"

namespace luakit {

namespace {

detail::StateCore& CoreFor(lua_State* L) {
  detail::StateCore* c = detail::CoreOf(L);
  if (!c || !c->Open()) throw std::logic_error("this Lua state is not a luakit script state");
  return *c;
}

// A raw C function as an accessor: it reads its arguments from the stack as they stand.
class RawCallable final : public detail::Callable {
 public:
  explicit RawCallable(lua_CFunction f) : f_(f) { maxArgs = std::numeric_limits<int>::max(); }
  bool Accepts(lua_State*, detail::StateCore&, int) const override { return true; }
  int Invoke(lua_State* L, detail::StateCore&, const detail::FunctionEntry&) override { return f_(L); }
  std::string Signature(detail::StateCore&) const override { return "(...)"; }

 private:
  lua_CFunction f_;
};

std::unique_ptr<detail::Callable> Raw(lua_CFunction f) {
  return f ? std::make_unique<RawCallable>(f) : nullptr;
}

}  // namespace

void PushText(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }

void Push(lua_State* L, const ScriptValue& v) { detail::PushValue(L, CoreFor(L), v); }

ScriptValue ToValue(lua_State* L, int index) { return detail::ToValue(L, CoreFor(L), index); }

void PushObject(lua_State* L, engine::Object* obj) { detail::PushEngineObject(L, CoreFor(L), obj); }

engine::Object* ToObject(lua_State* L, int index) {
  detail::StateCore* c = detail::CoreOf(L);
  if (!c) return nullptr;
  detail::Box* box = detail::TestBox(L, *c, index);
  if (!box || !box->cls->engine) return nullptr;
  auto obj = box->weak.lock();
  // The player owns the object; the pointer is used within the call that asked for it.
  return obj && !obj->IsDestroyed() ? obj.get() : nullptr;
}

std::string CheckText(lua_State* L, int index) {
  int t = lua_type(L, index);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) {
    const char* got = t == LUA_TNONE ? "no value" : lua_typename(L, t);
    throw detail::ArgErrorAsIs("bad argument #" + std::to_string(index) + " (string expected, got " + got + ")");
  }
  lua_pushvalue(L, index);  // a number converts on the copy, never in place
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string out(s, n);
  lua_pop(L, 1);
  return out;
}

int Guard(lua_State* L, const std::function<int()>& f) { return detail::Guarded(L, f); }

void SetGameObjectPusher(lua_State* L, GameObjectPusher pusher) { CoreFor(L).gameObjectPusher = std::move(pusher); }

ClassBinder::ClassBinder(lua_State* L, std::string name, std::string base) {
  detail::StateCore& c = CoreFor(L);
  cls_ = &detail::DefineNamedClass(c, name);
  if (!base.empty()) {
    auto it = c.byName.find(base);
    if (it == c.byName.end() || !it->second->key)
      throw BindError("base class " + base + " of " + name + " is not registered");
    if (cls_->base != it->second) detail::SetBase(*cls_, *it->second, nullptr);
  }
}

ClassBinder& ClassBinder::Static(const char* name, lua_CFunction f) {
  detail::AddRaw(*cls_, name, f);
  return *this;
}

ClassBinder& ClassBinder::StaticVar(const char* name, lua_CFunction get, lua_CFunction set) {
  detail::AddProperty(*cls_, name, false, Raw(get), Raw(set));
  return *this;
}

ClassBinder& ClassBinder::Method(const char* name, lua_CFunction f) {
  detail::AddRaw(*cls_, name, f);
  return *this;
}

ClassBinder& ClassBinder::Var(const char* name, lua_CFunction get, lua_CFunction set) {
  detail::AddProperty(*cls_, name, true, Raw(get), Raw(set));
  return *this;
}

ClassBinder& ClassBinder::Enum(const char* name, int value) {
  detail::AddConstant(*cls_, name, ScriptValue(value));
  return *this;
}

void RegisterTypeName(lua_State* L, std::string_view engineType, std::string_view luaClass) {
  detail::StateCore& c = CoreFor(L);
  c.typeNames[std::string(engineType)] = std::string(luaClass);  // the class may be bound later
  c.engineDynamic.clear();
}

}  // namespace luakit
