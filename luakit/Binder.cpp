#include "luakit/Binder.h"

#include <cstdio>

namespace luakit::detail {

namespace {

ClassInfo* ClassUp(lua_State* L) { return static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1))); }

void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

int NewRef(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }

// Runs a property accessor whose arguments are already in place (self and/or the value).
int InvokeAccessor(lua_State* L, const FunctionEntry& entry) {
  return Guarded(L, [&] { return entry.overloads.front()->Invoke(L, *entry.core, entry); });
}

// obj.key: class members (with statics and bases), then instance getters.
int InstanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));  // the class's own members, the common case
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));  // statics and base classes
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(3));
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;  // nil: no such member
  auto* getter = static_cast<const FunctionEntry*>(lua_touserdata(L, -1));
  lua_settop(L, 1);
  return InvokeAccessor(L, *getter);
}

// obj.key = value: an instance setter; anything else is an error (userdata have no fields).
int InstanceNewIndex(lua_State* L) {
  ClassInfo* cls = ClassUp(L);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    auto* setter = static_cast<const FunctionEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    lua_remove(L, 2);  // self, value
    return InvokeAccessor(L, *setter);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(3));
  bool readOnly = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
  lua_pop(L, 1);
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  if (readOnly) return luaL_error(L, "property '%s' of %s is read-only", key, cls->name.c_str());
  return luaL_error(L, "%s has no property '%s'", cls->name.c_str(), key);
}

// Class.key for keys the class table lacks: static getters, then the base class.
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    auto* getter = static_cast<const FunctionEntry*>(lua_touserdata(L, -1));
    lua_settop(L, 0);
    return InvokeAccessor(L, *getter);
  }
  lua_pop(L, 1);
  if (lua_type(L, lua_upvalueindex(3)) != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(3));
  return 1;
}

// Class.key = value for keys the class table lacks: static setters; read-only statics are an
// error; other keys are stored in the class table (scripts may extend classes).
int StaticNewIndex(lua_State* L) {
  ClassInfo* cls = ClassUp(L);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    auto* setter = static_cast<const FunctionEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    lua_remove(L, 1);
    lua_remove(L, 1);  // value
    return InvokeAccessor(L, *setter);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(3));
  bool readOnly = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
  lua_pop(L, 1);
  if (readOnly) {
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), key);
  }
  lua_rawset(L, 1);
  return 0;
}

int BoxGc(lua_State* L) {
  auto* box = static_cast<Box*>(lua_touserdata(L, 1));
  if (box && box->cls) {
    box->~Box();
    new (box) Box();  // an empty box: a second finalizer call finds nothing
  }
  return 0;
}

bool SameObject(const Box& a, const Box& b) {
  if (a.cls->engine != b.cls->engine) return false;
  if (a.cls->engine) return !a.weak.owner_before(b.weak) && !b.weak.owner_before(a.weak);
  // The nearest class of either side with an equality that the other side also is.
  for (const ClassInfo* k = a.cls; k; k = k->base)
    if (k->eq && b.cls->IsA(k->key))
      return k->eq(a.cls->CastTo(a.strong.get(), k->key), b.cls->CastTo(b.strong.get(), k->key));
  for (const ClassInfo* k = b.cls; k; k = k->base)
    if (k->eq && a.cls->IsA(k->key))
      return k->eq(a.cls->CastTo(a.strong.get(), k->key), b.cls->CastTo(b.strong.get(), k->key));
  return a.strong.get() == b.strong.get();
}

int SharedEq(lua_State* L) {
  auto* c = static_cast<StateCore*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] {
    Box* a = TestBox(L, *c, 1);
    Box* b = TestBox(L, *c, 2);
    lua_pushboolean(L, a && b && SameObject(*a, *b));
    return 1;
  });
}

int BoxToString(lua_State* L) {
  ClassInfo* cls = ClassUp(L);
  return Guarded(L, [&] {
    Box* box = TestBox(L, *cls->core, 1);
    std::string text;
    if (!box) {
      text = cls->name;
    } else if (box->cls->engine) {
      auto obj = box->weak.lock();
      // The engine's text for an object: its name and type; a destroyed one reads "null".
      text = (!obj || obj->IsDestroyed()) ? "null" : obj->name() + " (" + box->cls->name + ")";
    } else if (box->cls->tostring) {
      text = box->cls->tostring(box->strong.get());
    } else {
      char address[32];
      std::snprintf(address, sizeof address, "%p", box->strong.get());
      text = box->cls->name + ": " + address;
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  });
}

// A table whose missing keys are looked up in `base` (a registry reference).
void ChainTo(lua_State* L, int table, int base) {
  PushRef(L, table);
  lua_createtable(L, 0, 1);
  PushRef(L, base);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

// (Re)sets the class table's metatable: statics of this class, then the base class table.
void SetStaticMeta(lua_State* L, ClassInfo& cls) {
  PushRef(L, cls.members);
  lua_createtable(L, 0, 2);
  lua_pushlightuserdata(L, &cls);
  PushRef(L, cls.staticGetters);
  if (cls.base)
    PushRef(L, cls.base->members);
  else
    lua_pushnil(L);
  lua_pushcclosure(L, StaticIndex, 3);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, &cls);
  PushRef(L, cls.staticSetters);
  PushRef(L, cls.staticGetters);
  lua_pushcclosure(L, StaticNewIndex, 3);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

ClassInfo& NewClassInfo(StateCore& c, std::string_view name) {
  if (c.byName.count(name)) throw BindError("a class named " + std::string(name) + " is already registered");
  lua_State* L = c.L;
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo& cls = *owned;
  cls.core = &c;
  cls.name = std::string(name);
  lua_newtable(L);
  cls.members = NewRef(L);
  lua_newtable(L);
  cls.getters = NewRef(L);
  lua_newtable(L);
  cls.setters = NewRef(L);
  lua_newtable(L);
  cls.staticGetters = NewRef(L);
  lua_newtable(L);
  cls.staticSetters = NewRef(L);
  SetStaticMeta(L, cls);
  PushRef(L, cls.members);
  lua_setfield(L, LUA_GLOBALSINDEX, cls.name.c_str());
  c.byName.emplace(cls.name, &cls);
  c.classStore.push_back(std::move(owned));
  return cls;
}

FunctionEntry& EntryFor(ClassInfo& cls, std::string_view name, FunctionEntry::Kind kind, bool instance) {
  auto entry = std::make_unique<FunctionEntry>();
  entry->core = cls.core;
  std::string separator = kind == FunctionEntry::Kind::Method ? ":" : ".";
  entry->name = cls.name + separator + std::string(name);
  entry->kind = kind;
  entry->instance = instance;
  FunctionEntry& ref = *entry;
  cls.core->functionStore.push_back(std::move(entry));
  return ref;
}

Callable* Keep(StateCore& c, std::unique_ptr<Callable> f) {
  Callable* raw = f.get();
  c.callableStore.push_back(std::move(f));
  return raw;
}

void CheckName(std::string_view name) {
  if (name.empty()) throw BindError("a member name is empty");
}

void MakeInstanceMetatable(StateCore& c, ClassInfo& cls) {
  lua_State* L = c.L;
  lua_createtable(L, 0, 8);
  lua_pushlightuserdata(L, BoxTag());
  lua_pushlightuserdata(L, &cls);
  lua_rawset(L, -3);
  lua_pushlightuserdata(L, &cls);
  PushRef(L, cls.members);
  PushRef(L, cls.getters);
  lua_pushcclosure(L, InstanceIndex, 3);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, &cls);
  PushRef(L, cls.setters);
  PushRef(L, cls.getters);
  lua_pushcclosure(L, InstanceNewIndex, 3);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, -2, "__gc");
  PushRef(L, c.eqRef);
  lua_setfield(L, -2, "__eq");
  lua_pushlightuserdata(L, &cls);
  lua_pushcclosure(L, BoxToString, 1);
  lua_setfield(L, -2, "__tostring");
  lua_pushstring(L, cls.name.c_str());
  lua_setfield(L, -2, "__name");
  cls.metatable = NewRef(L);
}

}  // namespace

ClassInfo& DefineClass(StateCore& c, std::string_view name, const void* key, const std::type_info* type,
                       bool engine, bool (*isInstance)(engine::Object*)) {
  if (ClassInfo* existing = c.FindClass(key)) {
    if (existing->name != name)
      throw BindError("class " + existing->name + " cannot be registered again as " + std::string(name));
    return *existing;
  }
  if (!c.Open()) throw BindError("the script state is disposed");
  ClassInfo& cls = NewClassInfo(c, name);
  cls.key = key;
  cls.type = type;
  cls.engine = engine;
  cls.isInstance = isInstance;
  MakeInstanceMetatable(c, cls);
  c.byKey.emplace(key, &cls);
  if (type) c.byType.emplace(std::type_index(*type), &cls);
  if (engine) {
    c.engineClasses.push_back(&cls);
    c.engineDynamic.clear();
  }
  return cls;
}

ClassInfo& DefineModule(StateCore& c, std::string_view name) {
  if (auto it = c.byName.find(name); it != c.byName.end()) {
    if (it->second->key) throw BindError(std::string(name) + " is a class, not a module");
    return *it->second;
  }
  if (!c.Open()) throw BindError("the script state is disposed");
  return NewClassInfo(c, name);
}

ClassInfo& RegisteredByName(StateCore& c, std::string_view name) {
  auto it = c.byName.find(name);
  if (it == c.byName.end()) throw BindError(std::string(name) + " is not registered");
  return *it->second;
}

void SetBase(ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*)) {
  if (cls.base == &base) return;
  if (cls.base) throw BindError(cls.name + " already has a base class");
  if (cls.engine != base.engine) throw BindError(cls.name + " and " + base.name + " are not both engine classes");
  if (base.IsA(cls.key)) throw BindError(cls.name + " cannot derive from its own subclass");
  lua_State* L = cls.core->L;
  cls.base = &base;
  cls.toBase = toBase;
  cls.depth = base.depth + 1;
  ChainTo(L, cls.getters, base.getters);
  ChainTo(L, cls.setters, base.setters);
  ChainTo(L, cls.staticGetters, base.staticGetters);
  ChainTo(L, cls.staticSetters, base.staticSetters);
  SetStaticMeta(L, cls);
  cls.core->engineDynamic.clear();
}

void AddFunction(ClassInfo& cls, std::string_view name, bool instance, std::unique_ptr<Callable> f) {
  CheckName(name);
  StateCore& c = *cls.core;
  if (!c.Open()) throw BindError("the script state is disposed");
  if (instance && !cls.key) throw BindError("module " + cls.name + " has no instances");
  auto it = cls.functions.find(name);
  if (it != cls.functions.end()) {
    if (it->second->instance != instance)
      throw BindError(it->second->name + " cannot be both a static function and a method");
    it->second->overloads.push_back(Keep(c, std::move(f)));
    return;
  }
  FunctionEntry& entry =
      EntryFor(cls, name, instance ? FunctionEntry::Kind::Method : FunctionEntry::Kind::Function, instance);
  entry.overloads.push_back(Keep(c, std::move(f)));
  cls.functions.emplace(std::string(name), &entry);
  lua_State* L = c.L;
  PushRef(L, cls.members);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushlightuserdata(L, &entry);
  lua_pushcclosure(L, DispatchFunction, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void AddProperty(ClassInfo& cls, std::string_view name, bool instance, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter) {
  CheckName(name);
  StateCore& c = *cls.core;
  if (!c.Open()) throw BindError("the script state is disposed");
  if (instance && !cls.key) throw BindError("module " + cls.name + " has no instances");
  lua_State* L = c.L;
  auto put = [&](int table, std::unique_ptr<Callable> f, FunctionEntry::Kind kind) {
    FunctionEntry& entry = EntryFor(cls, name, kind, instance);
    entry.overloads.push_back(Keep(c, std::move(f)));
    PushRef(L, table);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlightuserdata(L, &entry);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  };
  if (getter) put(instance ? cls.getters : cls.staticGetters, std::move(getter), FunctionEntry::Kind::Getter);
  if (setter) put(instance ? cls.setters : cls.staticSetters, std::move(setter), FunctionEntry::Kind::Setter);
}

void AddConstant(ClassInfo& cls, std::string_view name, const ScriptValue& value) {
  CheckName(name);
  StateCore& c = *cls.core;
  if (!c.Open()) throw BindError("the script state is disposed");
  lua_State* L = c.L;
  PushRef(L, cls.members);
  lua_pushlstring(L, name.data(), name.size());
  PushValue(L, c, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void AddRaw(ClassInfo& cls, std::string_view name, lua_CFunction f) {
  CheckName(name);
  StateCore& c = *cls.core;
  if (!c.Open()) throw BindError("the script state is disposed");
  lua_State* L = c.L;
  PushRef(L, cls.members);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushcfunction(L, f);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

ClassInfo& DefineNamedClass(StateCore& c, std::string_view name) {
  if (auto it = c.byName.find(name); it != c.byName.end()) {
    if (!it->second->key) throw BindError(std::string(name) + " is a module, not a class");
    return *it->second;
  }
  if (!c.Open()) throw BindError("the script state is disposed");
  ClassInfo& cls = NewClassInfo(c, name);
  cls.key = &cls;  // no C++ type: the class is its own key
  cls.engine = true;
  MakeInstanceMetatable(c, cls);
  c.byKey.emplace(cls.key, &cls);
  c.typeNames.emplace(cls.name, cls.name);
  c.engineClasses.push_back(&cls);
  c.engineDynamic.clear();
  return cls;
}

void MakeSharedEq(lua_State* L, StateCore& c) {
  lua_pushlightuserdata(L, &c);
  lua_pushcclosure(L, SharedEq, 1);
  c.eqRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace luakit::detail
