#include "luakit/Lua.h"

#include "engine/TypeRegistry.h"

namespace luakit {

namespace {
constexpr const char* kClasses = "luakit.classes";
constexpr const char* kTypeMap = "luakit.typemap";
constexpr const char* kObjectMeta = "luakit.object";
constexpr const char* kCore = "luakit.core";
constexpr const char* kPusher = "luakit.pusher";

struct ObjectBox {
  engine::Ref<engine::Object> ref;
};
struct CoreBox {
  std::shared_ptr<StateCore> core;
};
struct PusherBox {
  GameObjectPusher pusher;
};

template <class T>
int GcBox(lua_State* L) {
  static_cast<T*>(lua_touserdata(L, 1))->~T();
  return 0;
}

// Pushes registry[name], creating an empty table there on first use.
void RegistryTable(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }
}

std::shared_ptr<StateCore> CoreOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kCore);
  auto* box = static_cast<CoreBox*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return box ? box->core : nullptr;
}

// Pushes the class record {methods, getters, setters, base} of `cls`, or nil.
void PushClass(lua_State* L, const std::string& cls) {
  RegistryTable(L, kClasses);
  lua_getfield(L, -1, cls.c_str());
  lua_remove(L, -2);
}

// The Lua class of a live object: its type or the nearest registered base.
std::string ClassOf(lua_State* L, const engine::Object& obj) {
  RegistryTable(L, kTypeMap);
  std::string type(obj.TypeName());
  std::string found;
  for (int depth = 0; depth < 32 && !type.empty(); ++depth) {
    lua_getfield(L, -1, type.c_str());
    if (lua_isstring(L, -1)) found = lua_tostring(L, -1);
    lua_pop(L, 1);
    if (!found.empty()) break;
    const auto* t = engine::TypeRegistry::Global().Find(type);
    type = t ? t->base : (dynamic_cast<const engine::Component*>(&obj) ? "Component" : "");
    if (type == obj.TypeName()) break;
  }
  lua_pop(L, 1);
  return found.empty() ? "Object" : found;
}

// Looks `key` up in the class chain's table `part` ("methods", "getters", "setters").
bool FindMember(lua_State* L, std::string cls, const char* part, const char* key) {
  for (int depth = 0; depth < 32 && !cls.empty(); ++depth) {
    PushClass(L, cls);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    lua_getfield(L, -1, part);
    lua_getfield(L, -1, key);
    if (!lua_isnil(L, -1)) {
      lua_replace(L, -3);
      lua_pop(L, 1);
      return true;
    }
    lua_pop(L, 2);
    lua_getfield(L, -1, "base");
    cls = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
  }
  return false;
}

int ObjectIndex(lua_State* L) {
  auto* box = static_cast<ObjectBox*>(luaL_checkudata(L, 1, kObjectMeta));
  const char* key = lua_tostring(L, 2);
  auto obj = box->ref.lock();
  if (!key) return 0;
  if (!obj) return luaL_error(L, "attempt to index a destroyed object (field '%s')", key);
  std::string cls = ClassOf(L, *obj);
  if (FindMember(L, cls, "methods", key)) return 1;
  if (FindMember(L, cls, "getters", key)) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  return 0;
}

int ObjectNewIndex(lua_State* L) {
  auto* box = static_cast<ObjectBox*>(luaL_checkudata(L, 1, kObjectMeta));
  const char* key = luaL_checkstring(L, 2);
  auto obj = box->ref.lock();
  if (!obj) return luaL_error(L, "attempt to set field '%s' of a destroyed object", key);
  if (!FindMember(L, ClassOf(L, *obj), "setters", key))
    return luaL_error(L, "field '%s' of %s is not writable", key, std::string(obj->TypeName()).c_str());
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 2, 0);
  return 0;
}

int ObjectEq(lua_State* L) {
  lua_pushboolean(L, ToObject(L, 1) == ToObject(L, 2));
  return 1;
}

int ObjectToString(lua_State* L) {
  auto* obj = ToObject(L, 1);
  if (!obj) {
    lua_pushliteral(L, "null");
  } else {
    std::string s = obj->name() + " (" + std::string(obj->TypeName()) + ")";
    lua_pushlstring(L, s.data(), s.size());
  }
  return 1;
}

void PushObjectMeta(lua_State* L) {
  if (luaL_newmetatable(L, kObjectMeta)) {
    lua_pushcfunction(L, ObjectIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ObjectNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, ObjectEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, ObjectToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, GcBox<ObjectBox>);
    lua_setfield(L, -2, "__gc");
  }
}

int StaticIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__getters");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) return 1;
  lua_call(L, 0, 1);
  return 1;
}

int StaticNewIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__setters");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) return luaL_error(L, "static field '%s' is not writable", luaL_checkstring(L, 2));
  lua_pushvalue(L, 3);
  lua_call(L, 1, 0);
  return 0;
}
}  // namespace

void InstallCore(lua_State* L, std::shared_ptr<StateCore> core) {
  auto* box = static_cast<CoreBox*>(lua_newuserdata(L, sizeof(CoreBox)));
  new (box) CoreBox{std::move(core)};
  lua_newtable(L);
  lua_pushcfunction(L, GcBox<CoreBox>);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kCore);
  PushObjectMeta(L);
  lua_pop(L, 1);
}

void PushText(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }

void Push(lua_State* L, const ScriptValue& v) {
  struct Visitor {
    lua_State* L;
    void operator()(std::monostate) const { lua_pushnil(L); }
    void operator()(bool b) const { lua_pushboolean(L, b); }
    void operator()(double d) const { lua_pushnumber(L, d); }
    void operator()(const std::string& s) const { PushText(L, s); }
    void operator()(const ScriptTableRef& t) const { PushRef(t); }
    void operator()(const ScriptFunctionRef& f) const { PushRef(f); }
    void operator()(const engine::Ref<engine::Object>& o) const { PushObject(L, o.get()); }
    void PushRef(const RefBase& r) const {
      if (r.IsAlive() && r.state() == L)
        r.Push(L);
      else
        lua_pushnil(L);
    }
  };
  std::visit(Visitor{L}, v);
}

ScriptValue ToValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return std::string(s, n);
    }
    case LUA_TTABLE:
    case LUA_TFUNCTION: {
      bool table = lua_type(L, index) == LUA_TTABLE;
      lua_pushvalue(L, index);
      int ref = luaL_ref(L, LUA_REGISTRYINDEX);
      if (table) return ScriptTableRef(CoreOf(L), ref);
      return ScriptFunctionRef(CoreOf(L), ref);
    }
    case LUA_TUSERDATA:
      if (auto* obj = ToObject(L, index))
        return engine::Ref<engine::Object>::FromRaw(obj);
      return std::monostate{};
    default: return std::monostate{};
  }
}

void PushObject(lua_State* L, engine::Object* obj) {
  if (!obj || obj->IsDestroyed()) {
    lua_pushnil(L);
    return;
  }
  if (auto* go = dynamic_cast<engine::GameObject*>(obj)) {
    lua_getfield(L, LUA_REGISTRYINDEX, kPusher);
    auto* pusher = static_cast<PusherBox*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (pusher && pusher->pusher && pusher->pusher(L, *go)) return;
  }
  auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
  new (box) ObjectBox{engine::Ref<engine::Object>::FromRaw(obj)};
  PushObjectMeta(L);
  lua_setmetatable(L, -2);
}

engine::Object* ToObject(lua_State* L, int index) {
  auto* box = static_cast<ObjectBox*>(luaL_testudata(L, index, kObjectMeta));
  return box ? box->ref.get() : nullptr;
}

std::string CheckText(lua_State* L, int index) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  return std::string(s, n);
}

int Guard(lua_State* L, const std::function<int()>& f) {
  // Lua's own errors pass through untouched (LuaJIT unwinds them as foreign exceptions).
  try {
    return f();
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  }
  return lua_error(L);
}

void SetGameObjectPusher(lua_State* L, GameObjectPusher pusher) {
  auto* box = static_cast<PusherBox*>(lua_newuserdata(L, sizeof(PusherBox)));
  new (box) PusherBox{std::move(pusher)};
  lua_newtable(L);
  lua_pushcfunction(L, GcBox<PusherBox>);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kPusher);
}

void RegisterTypeName(lua_State* L, std::string_view engineType, std::string_view luaClass) {
  RegistryTable(L, kTypeMap);
  PushText(L, luaClass);
  lua_setfield(L, -2, std::string(engineType).c_str());
  lua_pop(L, 1);
}

ClassBinder::ClassBinder(lua_State* L, std::string name, std::string base) : L_(L), name_(std::move(name)) {
  RegistryTable(L, kClasses);
  lua_getfield(L, -1, name_.c_str());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    for (const char* part : {"methods", "getters", "setters"}) {
      lua_newtable(L);
      lua_setfield(L, -2, part);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, name_.c_str());
  }
  if (!base.empty()) {
    PushText(L, base);
    lua_setfield(L, -2, "base");
  }
  lua_pop(L, 2);
  // The global class table, with static variables behind its metatable.
  lua_getglobal(L, name_.c_str());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, "__getters");
    lua_newtable(L);
    lua_setfield(L, -2, "__setters");
    lua_pushcfunction(L, StaticIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, StaticNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setglobal(L, name_.c_str());
  } else {
    lua_pop(L, 1);
  }
  RegisterTypeName(L, name_, name_);
}

ClassBinder& ClassBinder::Static(const char* name, lua_CFunction f) {
  lua_getglobal(L_, name_.c_str());
  lua_pushstring(L_, name);
  lua_pushcfunction(L_, f);
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  return *this;
}

ClassBinder& ClassBinder::StaticVar(const char* name, lua_CFunction get, lua_CFunction set) {
  lua_getglobal(L_, name_.c_str());
  lua_getmetatable(L_, -1);
  for (auto [part, f] : {std::pair{"__getters", get}, std::pair{"__setters", set}}) {
    if (!f) continue;
    lua_getfield(L_, -1, part);
    lua_pushcfunction(L_, f);
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
  }
  lua_pop(L_, 2);
  return *this;
}

namespace {
void SetMember(lua_State* L, const std::string& cls, const char* part, const char* name, lua_CFunction f) {
  PushClass(L, cls);
  lua_getfield(L, -1, part);
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}
}  // namespace

ClassBinder& ClassBinder::Method(const char* name, lua_CFunction f) {
  SetMember(L_, name_, "methods", name, f);
  return *this;
}

ClassBinder& ClassBinder::Var(const char* name, lua_CFunction get, lua_CFunction set) {
  if (get) SetMember(L_, name_, "getters", name, get);
  if (set) SetMember(L_, name_, "setters", name, set);
  return *this;
}

ClassBinder& ClassBinder::Enum(const char* name, int value) {
  lua_getglobal(L_, name_.c_str());
  lua_pushstring(L_, name);
  lua_pushinteger(L_, value);
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  return *this;
}

}  // namespace luakit
