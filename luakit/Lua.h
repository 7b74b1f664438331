#pragma once
// Stack helpers for binding code: pushing and reading values, engine objects as userdata over
// handles, and the guard that turns a C++ exception into a Lua error.
#include <lua.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "luakit/ScriptValue.h"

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
// The live object at index as T; a Lua argument error otherwise.
template <class T>
T& CheckObject(lua_State* L, int index) {
  T* t = dynamic_cast<T*>(ToObject(L, index));
  if (!t) {
    std::string msg = std::string(T::kTypeName) + " expected (a live object)";
    luaL_argerror(L, index, msg.c_str());
  }
  return *t;
}

std::string CheckText(lua_State* L, int index);  // strings and numbers; embedded zeros kept
// Runs f (which returns the number of results); an exception becomes a Lua error after f's
// destructors have run.
int Guard(lua_State* L, const std::function<int()>& f);

// Registers the push rule for game objects (the host's: a bound Lua table instead of userdata).
using GameObjectPusher = std::function<bool(lua_State*, engine::GameObject&)>;
void SetGameObjectPusher(lua_State* L, GameObjectPusher pusher);

// Class registration: a global table per class with static functions and variables, and a
// metatable for instances (methods with ':', properties by name, inherited through bases).
class ClassBinder {
 public:
  ClassBinder(lua_State* L, std::string name, std::string base = "");
  ClassBinder& Static(const char* name, lua_CFunction f);
  ClassBinder& StaticVar(const char* name, lua_CFunction get, lua_CFunction set = nullptr);
  ClassBinder& Method(const char* name, lua_CFunction f);
  ClassBinder& Var(const char* name, lua_CFunction get, lua_CFunction set = nullptr);
  ClassBinder& Enum(const char* name, int value);

 private:
  lua_State* L_;
  std::string name_;
};

// Kit use: makes the state's core reachable from the stack (for references) and the object metatable.
void InstallCore(lua_State* L, std::shared_ptr<StateCore> core);

// The registered class name of a C++ engine type, for userdata metatables.
void RegisterTypeName(lua_State* L, std::string_view engineType, std::string_view luaClass);

}  // namespace luakit
