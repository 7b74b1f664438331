#pragma once
// Helpers for bindings written by hand against the Lua C API; the template binder
// (luakit/Binder.h) is the usual way and needs none of this. Values, engine objects as userdata
// over handles, argument checks, the exception guard, and a class binder for raw C functions.
#include <lua.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "luakit/ScriptState.h"
#include "luakit/ScriptValue.h"
#include "luakit/detail/StateCore.h"

namespace luakit {

void Push(lua_State* L, const ScriptValue& v);
void PushText(lua_State* L, std::string_view s);
// Numbers as doubles, tables and functions as references, engine userdata as handles.
ScriptValue ToValue(lua_State* L, int index);

// Engine objects travel as userdata holding a handle; a destroyed object is pushed as nil.
// A game object goes through the state's push rule (the host may push a bound table instead).
void PushObject(lua_State* L, engine::Object* obj);
// The live object at index, or null (nil, a destroyed object, another type).
engine::Object* ToObject(lua_State* L, int index);

// A bad argument found by the checks below; Guard turns it into a Lua error.
using ArgumentError = detail::ArgError;

// The live object at index as T; throws ArgumentError otherwise (use inside Guard).
template <class T>
T& CheckObject(lua_State* L, int index) {
  T* t = dynamic_cast<T*>(ToObject(L, index));
  if (!t) {
    std::string expected = "a live object";
    if constexpr (requires { T::kTypeName; }) expected = std::string(T::kTypeName) + " expected (a live object)";
    throw ArgumentError("bad argument #" + std::to_string(index) + " (" + expected + ")");
  }
  return *t;
}
// Strings and numbers as text, embedded zeros kept; throws ArgumentError otherwise.
std::string CheckText(lua_State* L, int index);
// Runs f (which returns the number of results); an exception becomes a Lua error after f's
// destructors have run. Lua errors raised inside pass through unchanged.
int Guard(lua_State* L, const std::function<int()>& f);

// The push rule for game objects of the state that owns L.
void SetGameObjectPusher(lua_State* L, GameObjectPusher pusher);

// Class registration with raw C functions: a global table per class with static functions and
// variables, and instances with methods (':'), properties by name, inherited through bases.
// Classes bound this way are engine classes found by the engine type name (RegisterTypeName).
class ClassBinder {
 public:
  ClassBinder(lua_State* L, std::string name, std::string base = "");
  ClassBinder& Static(const char* name, lua_CFunction f);
  // get() pushes the value; set() gets it at index 1.
  ClassBinder& StaticVar(const char* name, lua_CFunction get, lua_CFunction set = nullptr);
  // f gets the object at index 1.
  ClassBinder& Method(const char* name, lua_CFunction f);
  // get(obj) pushes the value; set(obj, value).
  ClassBinder& Var(const char* name, lua_CFunction get, lua_CFunction set = nullptr);
  ClassBinder& Enum(const char* name, int value);

 private:
  detail::ClassInfo* cls_;
};

// Engine objects whose type name is `engineType` push as the Lua class `luaClass`.
void RegisterTypeName(lua_State* L, std::string_view engineType, std::string_view luaClass);

}  // namespace luakit
