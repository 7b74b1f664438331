#pragma once
// Parameter types for bound functions that take arguments the way the host's older bindings
// did, so that a binding can move to the typed layer (luakit/Binder.h) without changing what
// scripts see.
//
//   .Function("Sha1Hex", [](std::optional<luakit::Text> t) { ... })  // nil or none: nullopt
//   .Function("ReadText", [](const luakit::Text& path, luakit::Rest) { ... })
//
// `Text` is a string or a number (as its text), embedded zeros kept; a missing or wrong one
// reads "bad argument #N (string expected, got T)", N its place on the stack. `Rest` takes the
// arguments after the named ones, any number, so that extra arguments are ignored rather than
// refused. `Results` returns any number of values. luakit/ScriptArgChecks.h has the checks of
// objects, numbers and functions that name an argument by its place.
#include <string>

#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"
#include "luakit/detail/Stack.h"

namespace luakit {

// Text as scripts hand it (string or number); converts to the std::string it holds.
struct Text {
  std::string value;
  operator const std::string&() const& { return value; }
  operator std::string() && { return std::move(value); }
};

// The arguments from one place on: count() of them, each read as a value.
class Rest {
 public:
  Rest(lua_State* L, detail::StateCore& core, int first);
  int count() const { return count_; }
  // The i-th of them (0-based).
  ScriptValue at(int i) const;
  ScriptValues values() const;

 private:
  lua_State* L_;
  detail::StateCore* core_;
  int first_;
  int count_;
};

// What a bound function returns as several results (none when empty), each pushed as a value.
struct Results {
  ScriptValues values;
};

// The text check of luakit/Lua.h (Lua.cpp), which `Text` shares.
std::string CheckText(lua_State* L, int index);

// The typed layer's own conversions of one stack slot, for the few raw functions (`Raw`) that
// still read or write a value the layer knows how to carry: whether the value at `index` could
// be a T, the value as T (throws ArgumentError, as the layer does), and a push.
template <class T>
bool IsArgOf(lua_State* L, int index);
template <class T>
T ArgAs(lua_State* L, int index);
template <class T>
int PushAs(lua_State* L, const T& value);

namespace detail {

// The state core of a raw function's Lua state; throws BindError outside a kit state.
StateCore& CoreForRaw(lua_State* L);

template <>
struct MayBeAbsent<Text> : std::true_type {};
template <>
struct TakesRest<Rest> : std::true_type {};

template <>
struct Stack<Text> {
  static bool Is(lua_State* L, StateCore&, int i) {
    int t = lua_type(L, i);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
  }
  static Text Get(lua_State* L, StateCore&, int i) { return Text{luakit::CheckText(L, i)}; }
  static int Push(lua_State* L, StateCore&, const Text& v) {
    lua_pushlstring(L, v.value.data(), v.value.size());
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

template <>
struct Stack<Rest> {
  static bool Is(lua_State*, StateCore&, int) { return true; }
  static Rest Get(lua_State* L, StateCore& c, int i) { return Rest(L, c, i); }
  static std::string Name(StateCore&) { return "..."; }
};

template <>
struct Stack<Results> {
  static int Push(lua_State* L, StateCore& c, const Results& r) {
    luaL_checkstack(L, static_cast<int>(r.values.size()), "too many results");
    for (const auto& v : r.values) PushValue(L, c, v);
    return static_cast<int>(r.values.size());
  }
};

}  // namespace detail

template <class T>
bool IsArgOf(lua_State* L, int index) {
  return detail::Stack<T>::Is(L, detail::CoreForRaw(L), index);
}
template <class T>
T ArgAs(lua_State* L, int index) {
  return static_cast<T>(detail::Stack<T>::Get(L, detail::CoreForRaw(L), index));
}
template <class T>
int PushAs(lua_State* L, const T& value) {
  return detail::Stack<T>::Push(L, detail::CoreForRaw(L), value);
}

}  // namespace luakit
