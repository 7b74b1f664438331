#include "luakit/detail/StateCore.h"

#include <cstdio>
#include <exception>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"
#include "luakit/detail/Stack.h"

namespace luakit::detail {

// The address of the static is the key, not its content. As light userdata it cannot collide with
// string or integer keys in a metatable.
void* BoxTag() {
  static char tag;
  return &tag;
}

namespace {
char g_coreKey;
}

// Stores a plain pointer, so the registry does not keep the core alive. CoreOf finds the core
// through the same key, from coroutines too, since they share the registry.
void RegisterCore(lua_State* L, StateCore& c) {
  lua_pushlightuserdata(L, &g_coreKey);
  lua_pushlightuserdata(L, &c);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

StateCore* CoreOf(lua_State* L) {
  lua_pushlightuserdata(L, &g_coreKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* c = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<StateCore*>(lua_touserdata(L, -1)) : nullptr;
  lua_pop(L, 1);
  return c;
}

// ---- classes ----

bool ClassInfo::IsA(const void* otherKey) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c->key == otherKey) return true;
  return false;
}

// Walks from this class towards the root, adjusting the pointer at each step, since a base
// subobject may sit at another address. A class without toBase keeps the address. Returns null
// when otherKey is neither this class nor one of its bases.
void* ClassInfo::CastTo(void* p, const void* otherKey) const {
  for (const ClassInfo* c = this; c && p; c = c->base) {
    if (c->key == otherKey) return p;
    if (!c->base) break;
    p = c->toBase ? c->toBase(p) : p;
  }
  return nullptr;
}

ClassInfo* StateCore::FindClass(const void* key) const {
  auto it = byKey.find(key);
  return it == byKey.end() ? nullptr : it->second;
}

std::string StateCore::ClassName(const void* key) const {
  if (auto* cls = FindClass(key)) return cls->name;
  return "userdata";
}

// Closing the state under a running call would pull the Lua stack away from it, so with callDepth
// above zero only a flag is left for CallGuard::Finish.
void StateCore::RequestClose() {
  if (callDepth > 0) {
    disposePending = true;
    return;
  }
  CloseNow();
}

void StateCore::CloseNow() {
  // A second close ends here, because L is set to null once the first has finished.
  if (!L) return;
  closing = true;
  // Finalizers run inside: objects freed here may drop references, which now see a dead state.
  lua_close(L);
  L = nullptr;
  closing = false;
  // The tables are emptied only after lua_close, because code run by finalizers can still reach
  // ClassInfo and FunctionEntry objects through plain pointers held in metatables and upvalues.
  gameObjectPusher = nullptr;
  reader.reset();
  byKey.clear();
  byType.clear();
  byName.clear();
  typeNames.clear();
  engineClasses.clear();
  engineDynamic.clear();
  callableStore.clear();
  functionStore.clear();
  classStore.clear();
}

void CallGuard::Finish() {
  if (c_->disposePending) {
    c_->disposePending = false;
    c_->CloseNow();
  }
  // The reference is moved to a local first: dropping it inside the member could destroy the core
  // that contains the member. Nothing may touch c_ after this.
  if (c_->keepAlive) auto last = std::move(c_->keepAlive);  // may free the core: last use
}

// ---- boxes ----

Box* TestBox(lua_State* L, StateCore& c, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
  // Taken before anything is pushed, since a negative idx would mean another slot afterwards.
  void* p = lua_touserdata(L, idx);
  if (!lua_getmetatable(L, idx)) return nullptr;
  lua_pushlightuserdata(L, BoxTag());
  lua_rawget(L, -2);
  const ClassInfo* cls = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<const ClassInfo*>(lua_touserdata(L, -1))
                                                               : nullptr;
  lua_pop(L, 2);
  if (!cls || cls->core != &c) return nullptr;
  Box* box = static_cast<Box*>(p);
  return box->cls ? box : nullptr;  // null once finalized
}

std::string TypeNameAt(lua_State* L, StateCore& c, int idx) {
  if (Box* box = TestBox(L, c, idx)) return box->cls->name;
  int t = lua_type(L, idx);
  if (t == LUA_TNONE) return "no value";
  return lua_typename(L, t);
}

void ThrowType(lua_State* L, StateCore& c, int idx, std::string_view expected) {
  throw ArgError(std::string(expected) + " expected, got " + TypeNameAt(L, c, idx));
}

void ThrowDestroyed(const ClassInfo& cls) {
  throw ArgError("The object of type '" + cls.name + "' has been destroyed but you are still trying to access it.");
}

namespace {

// Reuses the userdata already made for this object, so that the same object is the same Lua
// value (usable as a table key). Leaves the userdata on top and returns true when found.
bool PushCached(lua_State* L, StateCore& c, void* address, const ClassInfo& cls, bool engine) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.cacheRef);
  lua_pushlightuserdata(L, address);
  lua_rawget(L, -2);
  Box* box = TestBox(L, c, -1);
  bool same = false;
  // An address alone does not identify an object: a first member shares the address of the object
  // around it. If the cached class is not the wanted one or derived from it, the entry is not
  // reused.
  if (box && box->cls->IsA(cls.key)) {
    if (engine)
      same = box->cls->engine && box->weak.lock().get() == address;
    else
      same = !box->cls->engine && box->strong.get() == address;
  }
  if (same) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

void PushNewBox(lua_State* L, StateCore& c, void* address, Box&& value) {
  void* mem = lua_newuserdata(L, sizeof(Box));
  // The Box is constructed before the metatable is attached, so whatever the metatable triggers
  // meets a finished object.
  Box* box = new (mem) Box(std::move(value));
  lua_rawgeti(L, LUA_REGISTRYINDEX, box->cls->metatable);
  lua_setmetatable(L, -2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.cacheRef);
  lua_pushlightuserdata(L, address);
  // The new userdata is now third from the top, under the cache table and the address. An older
  // entry for the same address is overwritten.
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// The most derived registered class of an engine object: by C++ type for classes bound with a
// type, by the engine's type name (and its registered bases) for classes bound by name.
ClassInfo* EngineClassFor(StateCore& c, engine::Object* obj) {
  std::type_index type(typeid(*obj));
  if (auto it = c.engineDynamic.find(type); it != c.engineDynamic.end()) return it->second;
  ClassInfo* found = nullptr;
  // The deepest matching class wins. With matches at depth 1 and 3 the one at depth 3 is kept, and
  // on equal depth the first found stays.
  for (ClassInfo* cls : c.engineClasses)
    if (cls->isInstance && cls->isInstance(obj) && (!found || cls->depth > found->depth)) found = cls;
  std::string name(obj->TypeName());
  // Climbs the engine's type names until one maps to a bound class. The limit of 32 steps ends the
  // climb even if the registered bases form a loop.
  for (int step = 0; step < 32 && !name.empty(); ++step) {
    if (auto it = c.typeNames.find(name); it != c.typeNames.end()) {
      auto cls = c.byName.find(it->second);
      if (cls != c.byName.end() && cls->second->engine) {
        if (!found || cls->second->depth > found->depth) found = cls->second;
        break;
      }
    }
    const auto* t = engine::TypeRegistry::Instance().Find(name);
    if (!t || t->base == name) break;
    name = t->base;
  }
  // Only a hit is remembered, so a type without a class is searched again next time.
  if (found) c.engineDynamic.emplace(type, found);
  return found;
}

}  // namespace

// Pushes a shared object as the class registered for its dynamic type, if that class is not an
// engine class and derives from key, otherwise as the class of key itself. A null object becomes
// nil.
void PushOwned(lua_State* L, StateCore& c, const void* key, std::shared_ptr<void> object,
               const std::type_info* dynamicType, void* mostDerived) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  ClassInfo* cls = nullptr;
  void* address = object.get();
  if (dynamicType) {
    auto it = c.byType.find(std::type_index(*dynamicType));
    if (it != c.byType.end() && !it->second->engine && it->second->IsA(key)) {
      cls = it->second;
      // Using the most derived address as cache key makes one object reached through two different
      // bases end up as one userdata. The aliasing shared_ptr below keeps the original ownership
      // and only changes the pointer.
      address = mostDerived;
      object = std::shared_ptr<void>(object, mostDerived);
    }
  }
  if (!cls) cls = c.FindClass(key);
  if (!cls) throw ArgError("a C++ object of a class that is not registered cannot cross to Lua");
  if (PushCached(L, c, address, *cls, false)) return;
  Box box;
  box.cls = cls;
  box.strong = std::move(object);
  PushNewBox(L, c, address, std::move(box));
}

void PushEngineObject(lua_State* L, StateCore& c, engine::Object* object) {
  if (!object || object->IsDestroyed()) {
    lua_pushnil(L);
    return;
  }
  if (c.gameObjectPusher) {
    if (auto* go = dynamic_cast<engine::GameObject*>(object)) {
      int before = lua_gettop(L);
      bool pushed = c.gameObjectPusher(L, *go);
      // The rule must leave exactly one value. With top at 4 before, only a top of 5 is accepted,
      // and anything else is rolled back.
      if (pushed && lua_gettop(L) == before + 1) return;
      lua_settop(L, before);  // the rule pushed nothing usable: the userdata, as without a rule
    }
  }
  ClassInfo* cls = EngineClassFor(c, object);
  if (!cls) throw ArgError("engine object of an unregistered class: " + std::string(object->TypeName()));
  if (PushCached(L, c, object, *cls, true)) return;
  Box box;
  box.cls = cls;
  // A weak reference, so a userdata kept by a script does not prolong the engine object's life.
  box.weak = object->shared_from_this();
  PushNewBox(L, c, object, std::move(box));
}

// ---- values ----

ScriptValue ToValue(lua_State* L, StateCore& c, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN:
      return ScriptValue(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER:
      return ScriptValue(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      // Built with the length, so strings with embedded zero bytes survive whole.
      return ScriptValue(std::string(s, n));
    }
    case LUA_TTABLE:
      return ScriptValue(ScriptTableRef(ScriptRef::Hold(L, c, idx)));
    case LUA_TFUNCTION:
      return ScriptValue(ScriptFunctionRef(ScriptRef::Hold(L, c, idx)));
    case LUA_TUSERDATA: {
      Box* box = TestBox(L, c, idx);
      if (!box) return {};
      if (box->cls->engine) {
        auto obj = box->weak.lock();
        if (!obj || obj->IsDestroyed()) return {};  // a destroyed object reads as nil
        return ScriptValue(engine::Ref<engine::Object>(obj));
      }
      std::vector<ScriptUserdata::View> views;
      void* p = box->strong.get();
      // Records one pointer per class from the box's class up to the root, each already adjusted
      // for its class. PushValue relies on this order when it takes the first view as the most
      // derived one.
      for (const ClassInfo* k = box->cls; k && p; k = k->base) {
        views.push_back({k->key, p});
        if (k->base && k->toBase) p = k->toBase(p);
      }
      return ScriptValue(ScriptUserdata::FromViews(std::move(views), box->strong));
    }
    default:
      return {};  // threads, light userdata and foreign userdata have no C++ form
  }
}

void PushValue(lua_State* L, StateCore& c, const ScriptValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<V, bool>) {
          lua_pushboolean(L, v);
        } else if constexpr (std::is_same_v<V, double>) {
          lua_pushnumber(L, v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          lua_pushlstring(L, v.data(), v.size());
        } else if constexpr (std::is_same_v<V, ScriptTableRef> || std::is_same_v<V, ScriptFunctionRef>) {
          if (v.PushTo(L, c)) return;
          // PushTo failed. A reference that lives in another core is an error, while one with no
          // live core left turns into nil.
          StateCore* other = v.LiveCore();
          if (other && other != &c) throw ArgError("a reference held by another script state cannot be passed here");
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<V, engine::Ref<engine::Object>>) {
          PushEngineObject(L, c, v.get());
        } else {
          if (v.empty()) {
            lua_pushnil(L);
            return;
          }
          const auto& view = v.views().front();
          PushOwned(L, c, view.key, std::shared_ptr<void>(v.keep(), view.ptr), nullptr, view.ptr);
        }
      },
      value.storage());
}

// ---- calls ----

int BeginCall(StateCore& c, int nargs) {
  lua_State* L = c.L;
  if (nargs < 0 || !lua_checkstack(L, nargs + 4))
    ScriptError::Raise("stack overflow: no room for " + std::to_string(nargs) + " arguments", "");
  int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.tracebackRef);
  return base;
}

void RaiseError(StateCore& c, int base, std::string stackText) {
  lua_State* L = c.L;
  std::string message;
  size_t n = 0;
  if (const char* s = lua_tolstring(L, -1, &n))
    message.assign(s, n);
  else
    message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  lua_settop(L, base);
  if (!c.forwardedError.empty() && message == c.forwardedError) {
    c.forwardedError.clear();
    ScriptError error(std::move(message), std::move(stackText));  // the hook saw it already
    ScriptError::NotePassage(error, ScriptError::Passage::IntoHost);  // no script caught it on the way
    throw error;
  }
  ScriptError::Raise(std::move(message), std::move(stackText));
}

void NoteForwardedError(lua_State* L, const ScriptError& e) {
  ScriptError::NotePassage(e, ScriptError::Passage::IntoLua);
  if (StateCore* c = CoreOf(L)) {
    try {
      c->forwardedError = e.message();
    } catch (...) {
    }
  }
}

// Returns the number of results, which lie above the handler still at base + 1. With base 3, the
// handler is at 4, and two results at 5 and 6 give 6 - 3 - 1 = 2. On failure RaiseError restores
// the stack to base and throws.
int ProtectedCall(StateCore& c, int base, int nargs) {
  lua_State* L = c.L;
  c.lastTraceback.clear();
  int status = lua_pcall(L, nargs, LUA_MULTRET, base + 1);
  if (status != 0) RaiseError(c, base, std::move(c.lastTraceback));
  // A script may have caught the forwarded error itself. Left in place, its text could match a
  // later, unrelated error.
  c.forwardedError.clear();
  return lua_gettop(L) - base - 1;
}

void PushErrorMessage(lua_State* L, const char* message, bool withPosition) {
  if (withPosition) {
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
  } else {
    lua_pushstring(L, message);
  }
}

// libstdc++ gives no exception_ptr for a foreign (non-C++) exception such as a Lua error.
bool IsForeignException() { return !std::current_exception(); }

// ---- bound functions ----

namespace {
std::string ArgCountText(int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }
}  // namespace

std::string FunctionEntry::ArgMessage(int index, std::string_view detail) const {
  std::string d(detail);
  if (instance && index == 1) return "bad self for '" + name + "' (" + d + "; call it with ':' on an object)";
  if (kind == Kind::Setter) return "bad value for '" + name + "' (" + d + ")";
  // Index counts stack slots, and a method has self in slot 1, so slot 3 is reported as argument
  // #2.
  int shown = instance ? index - 1 : index;
  return "bad argument #" + std::to_string(shown) + " to '" + name + "' (" + d + ")";
}

int FunctionEntry::Call(lua_State* L) const {
  int n = lua_gettop(L);
  StateCore& c = *core;
  // Self is checked with the other arguments (a wrong one reads "bad self"); only a failed
  // call looks at it first, so that a call with '.' is named as such.
  auto checkSelf = [&] {
    if (instance && (n == 0 || !TestBox(L, c, 1)))
      throw ArgError("'" + name + "' needs an object: call it with ':' on one (got " + TypeNameAt(L, c, 1) +
                     " as self)");
  };
  if (overloads.size() == 1) {
    Callable& o = *overloads.front();
    if (n < o.minArgs || n > o.maxArgs) {
      checkSelf();
      // minArgs and maxArgs include self for methods, while the message counts only what stands
      // between the parentheses: a minArgs of 2 is shown as 1.
      int off = instance ? 1 : 0;
      std::string expected = o.minArgs == o.maxArgs ? ArgCountText(o.minArgs - off)
                                                    : std::to_string(o.minArgs - off) + " to " +
                                                          ArgCountText(o.maxArgs - off);
      throw ArgError("'" + name + "' takes " + expected + ", got " + std::to_string(n - off));
    }
    return o.Invoke(L, c, *this);
  }
  // The first overload that accepts the arguments is taken, so their order in the list decides
  // when several would fit.
  for (Callable* o : overloads)
    if (o->Accepts(L, c, n)) return o->Invoke(L, c, *this);
  checkSelf();
  std::string got;
  for (int i = instance ? 2 : 1; i <= n; ++i) got += (got.empty() ? "" : ", ") + TypeNameAt(L, c, i);
  std::string candidates;
  for (Callable* o : overloads) candidates += "\n\t" + name + o->Signature(c);
  throw ArgError("no overload of '" + name + "' takes (" + got + "); candidates:" + candidates);
}

int DispatchFunction(lua_State* L) {
  // The closure holds a plain pointer, so the entry must outlive every closure made from it.
  auto* entry = static_cast<const FunctionEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, [&] { return entry->Call(L); });
}

// ---- callbacks pushed back to Lua ----

namespace {
// Frees the Callable owned by the userdata and clears the slot, so a second run deletes nothing
// and DispatchCallable can tell that the callback is gone.
int CallableGc(lua_State* L) {
  auto** slot = static_cast<Callable**>(lua_touserdata(L, 1));
  if (slot && *slot) {
    delete *slot;
    *slot = nullptr;
  }
  return 0;
}
}  // namespace

void PushCallableMetatable(lua_State* L, StateCore& c) { lua_rawgeti(L, LUA_REGISTRYINDEX, c.callableMetaRef); }

// Must run once per state before PushCallableMetatable, which fetches the table through the
// reference saved here.
void MakeCallableMetatable(lua_State* L, StateCore& c) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, CallableGc);
  lua_setfield(L, -2, "__gc");
  c.callableMetaRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

int DispatchCallable(lua_State* L) {
  auto** slot = static_cast<Callable**>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* c = static_cast<StateCore*>(lua_touserdata(L, lua_upvalueindex(2)));
  return Guarded(L, [&] {
    if (!slot || !*slot) throw ArgError("the callback is gone");
    Callable& callable = **slot;
    // A callback has no FunctionEntry of its own, so a temporary one supplies the core and a name
    // for the duration of Invoke.
    FunctionEntry entry;
    entry.core = c;
    entry.name = "callback";
    int n = lua_gettop(L);
    if (n < callable.minArgs || n > callable.maxArgs)
      throw ArgError("'callback' takes " + ArgCountText(callable.maxArgs) + ", got " + std::to_string(n));
    return callable.Invoke(L, *c, entry);
  });
}

}  // namespace luakit::detail
