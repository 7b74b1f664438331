#pragma once
// Parameter and result types for bound functions whose checks name the argument by its place on
// the stack, as the host's hand-written bindings always did, so that those members sit on the
// typed layer (luakit/Binder.h) with the messages scripts already see.
//
//   .Method("RunFile", [](luakit::Self<ScriptHost> host, const luakit::Text& file, luakit::Rest) {
//     return luakit::Results{host->RunFile(file.value)};
//   })
//
// Each type reports a missing argument itself, so none of them counts towards the required
// arguments; with a trailing `Rest`, a member takes any number of arguments as before. Messages
// by kind:
//   - objects (Live, Self, LiveOrNull): "bad argument #N (T expected (a live object))", the check
//     of luakit::CheckObject; N counts self as 1.
//   - strict numbers (StrictNumber, StrictInt32): "bad argument #N (number expected)", "bad
//     argument #N (32-bit integer expected)"; only numbers pass.
//   - Lua's own checks (LuaNumber, LuaInteger, LuaInt32, LuaFunction, LuaObject): the messages of
//     luaL_checknumber and its kin, naming the function as Lua does ("bad argument #1 to
//     'SendSlot1' (number expected, got string)"); numeric strings pass as numbers.
//   - TransformOf: "bad argument #N (Transform or GameObject expected)"; TableArray:
//     "bad argument #N (table of T expected)".
//   - AsIs<T>: T's own conversion with its message as it stands ("Scene expected, got nil").
//   - ObjectOrNull and PlainValue never fail.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "luakit/Lua.h"
#include "luakit/ScriptArgs.h"

namespace luakit {

// ---- objects ----

// The live engine object of class T at its place; kept alive for the call.
template <class T>
struct Live {
  std::shared_ptr<T> object;
  T& get() const { return *object; }
  T* operator->() const { return object.get(); }
  operator T&() const { return *object; }
  operator T*() const { return object.get(); }
  operator engine::Ref<T>() const { return engine::Ref<T>(object); }
};
// The object a method is called on (argument 1), checked as any live object.
template <class T>
using Self = Live<T>;

// Nil, or a value that holds no live object (a destroyed one, other userdata), as a null handle;
// any other value must be a live T.
template <class T>
struct LiveOrNull {
  engine::Ref<T> object;
  operator engine::Ref<T>() const { return object; }
};

// A live T, or null for any other value (never an error).
template <class T>
struct ObjectOrNull {
  engine::Ref<T> object;
  operator engine::Ref<T>() const { return object; }
  operator T*() const { return object.get(); }
};

// A Transform, or a game object standing for its transform.
struct TransformOf {
  engine::Ref<engine::Transform> transform;
  operator engine::Ref<engine::Transform>() const { return transform; }
};

// A live T by Lua's own argument check: "bad argument #N to 'f' (T expected)".
template <class T>
struct LuaObject {
  std::shared_ptr<T> object;
  operator std::shared_ptr<T>() const { return object; }
};

// ---- numbers ----

struct StrictNumber {
  double value = 0;
  operator double() const { return value; }
};
// A number that is a whole 32-bit integer.
struct StrictInt32 {
  int32_t value = 0;
  operator int32_t() const { return value; }
};

// luaL_checknumber.
struct LuaNumber {
  double value = 0;
  operator double() const { return value; }
};
// luaL_checkinteger (the number truncated).
struct LuaInteger {
  int64_t value = 0;
  operator int64_t() const { return value; }
};
// luaL_checknumber, then "32-bit integer expected" (through luaL_argerror) outside the range or
// for NaN; the number truncated.
struct LuaInt32 {
  int32_t value = 0;
  operator int32_t() const { return value; }
};

// ---- other values ----

// Nil or none as no function; anything else must be a function (luaL_checktype).
struct LuaFunction {
  ScriptFunctionRef function;
  operator ScriptFunctionRef() const& { return function; }
  operator ScriptFunctionRef() && { return std::move(function); }
};

// Nil, a boolean, a number or a string as such (`value`); any other value only by its type name
// (`otherType`: an engine object's engine type name, else the Lua type name, "userdata" for a
// destroyed object), with `value` nil.
struct PlainValue {
  ScriptValue value;
  std::string otherType;
  bool IsOther() const { return !otherType.empty(); }
};

// T converted as the layer converts it, its message left as it stands (not "bad argument").
template <class T>
struct AsIs {
  T value;
  operator const T&() const& { return value; }
  operator T() && { return std::move(value); }
};

// A table read as an array of T (elements that are no T read as T{}); Set writes an element back
// (rawset), and returning the TableArray returns the same table.
template <class T>
class TableArray {
 public:
  TableArray(lua_State* L, int index, std::vector<T> values) : L_(L), index_(index), values_(std::move(values)) {}
  const std::vector<T>& values() const { return values_; }
  void Set(size_t i, const T& value);
  lua_State* state() const { return L_; }
  int index() const { return index_; }

 private:
  lua_State* L_;
  int index_;
  std::vector<T> values_;
};

// ---- results ----

// A result, or no result at all (not nil) when empty.
template <class T>
struct MaybeResult {
  std::optional<T> value;
};

// The main thread of a script state, which is how scripts hold a state; no result without one
// (or for a state other than the caller's, whose values cannot cross).
struct MainThreadOf {
  ScriptState* state = nullptr;
};

// ---- conversions ----

namespace detail {

// "bad argument #N (what)", passed on as it stands.
[[noreturn]] void ThrowAtPlace(int index, std::string_view what);
// The engine's name for T in messages.
template <class T>
std::string EngineTypeLabel() {
  if constexpr (requires { T::kTypeName; })
    return std::string(T::kTypeName);
  else
    return "object";
}
// luakit::CheckObject's check and message, passed on as they stand.
template <class T>
std::shared_ptr<T> LiveAt(lua_State* L, int i) {
  T* t = nullptr;
  try {
    t = &luakit::CheckObject<T>(L, i);
  } catch (const ArgError& e) {
    throw ArgErrorAsIs(e.what());
  }
  return std::static_pointer_cast<T>(t->shared_from_this());
}
bool IsNumberInt32(double d);
TransformOf TransformAt(lua_State* L, int i);
PlainValue PlainValueAt(lua_State* L, StateCore& c, int i);
int PushMainThread(lua_State* L, ScriptState* state);

template <class T>
struct MayBeAbsent<Live<T>> : std::true_type {};
template <class T>
struct MayBeAbsent<LiveOrNull<T>> : std::true_type {};
template <class T>
struct MayBeAbsent<ObjectOrNull<T>> : std::true_type {};
template <>
struct MayBeAbsent<TransformOf> : std::true_type {};
template <class T>
struct MayBeAbsent<LuaObject<T>> : std::true_type {};
template <>
struct MayBeAbsent<StrictNumber> : std::true_type {};
template <>
struct MayBeAbsent<StrictInt32> : std::true_type {};
template <>
struct MayBeAbsent<LuaNumber> : std::true_type {};
template <>
struct MayBeAbsent<LuaInteger> : std::true_type {};
template <>
struct MayBeAbsent<LuaInt32> : std::true_type {};
template <>
struct MayBeAbsent<LuaFunction> : std::true_type {};
template <>
struct MayBeAbsent<PlainValue> : std::true_type {};
template <class T>
struct MayBeAbsent<AsIs<T>> : std::true_type {};
template <class T>
struct MayBeAbsent<TableArray<T>> : std::true_type {};

template <class T>
struct Stack<Live<T>> {
  static bool Is(lua_State* L, StateCore&, int i) { return dynamic_cast<T*>(luakit::ToObject(L, i)) != nullptr; }
  static Live<T> Get(lua_State* L, StateCore&, int i) { return Live<T>{LiveAt<T>(L, i)}; }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()); }
};

template <class T>
struct Stack<LiveOrNull<T>> {
  static bool Is(lua_State* L, StateCore&, int i) {
    if (IsNilOrNone(L, i)) return true;
    engine::Object* o = luakit::ToObject(L, i);
    return o ? dynamic_cast<T*>(o) != nullptr : lua_isuserdata(L, i) != 0;
  }
  static LiveOrNull<T> Get(lua_State* L, StateCore&, int i) {
    if (IsNilOrNone(L, i)) return {};
    if (!luakit::ToObject(L, i) && lua_isuserdata(L, i)) return {};  // destroyed
    return LiveOrNull<T>{engine::Ref<T>(LiveAt<T>(L, i))};
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()) + " or nil"; }
};

template <class T>
struct Stack<ObjectOrNull<T>> {
  static bool Is(lua_State*, StateCore&, int) { return true; }
  static ObjectOrNull<T> Get(lua_State* L, StateCore&, int i) {
    return ObjectOrNull<T>{engine::Ref<T>::FromRaw(dynamic_cast<T*>(luakit::ToObject(L, i)))};
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()) + " or any"; }
};

template <>
struct Stack<TransformOf> {
  static bool Is(lua_State* L, StateCore&, int i) {
    auto* o = luakit::ToObject(L, i);
    return dynamic_cast<engine::Transform*>(o) || dynamic_cast<engine::GameObject*>(o);
  }
  static TransformOf Get(lua_State* L, StateCore&, int i) { return TransformAt(L, i); }
  static std::string Name(StateCore&) { return "Transform or GameObject"; }
};

template <class T>
struct Stack<LuaObject<T>> {
  static bool Is(lua_State* L, StateCore&, int i) { return dynamic_cast<T*>(luakit::ToObject(L, i)) != nullptr; }
  static LuaObject<T> Get(lua_State* L, StateCore&, int i) {
    T* t = dynamic_cast<T*>(luakit::ToObject(L, i));
    if (!t) luaL_argerror(L, i, (EngineTypeLabel<T>() + " expected").c_str());
    return LuaObject<T>{std::static_pointer_cast<T>(t->shared_from_this())};
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()); }
};

template <>
struct Stack<StrictNumber> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static StrictNumber Get(lua_State* L, StateCore&, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) ThrowAtPlace(i, "number expected");
    return StrictNumber{lua_tonumber(L, i)};
  }
  static std::string Name(StateCore&) { return "number"; }
};

template <>
struct Stack<StrictInt32> {
  static bool Is(lua_State* L, StateCore&, int i) {
    return lua_type(L, i) == LUA_TNUMBER && IsNumberInt32(lua_tonumber(L, i));
  }
  static StrictInt32 Get(lua_State* L, StateCore& c, int i) {
    double d = Stack<StrictNumber>::Get(L, c, i);
    if (!IsNumberInt32(d)) ThrowAtPlace(i, "32-bit integer expected");
    return StrictInt32{static_cast<int32_t>(d)};
  }
  static std::string Name(StateCore&) { return "32-bit integer"; }
};

// The Lua checks below raise a Lua error, which unwinds the call's C++ frames (LuaJIT unwinds
// them as an exception) and runs their destructors.
template <>
struct Stack<LuaNumber> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_isnumber(L, i) != 0; }
  static LuaNumber Get(lua_State* L, StateCore&, int i) { return LuaNumber{luaL_checknumber(L, i)}; }
  static std::string Name(StateCore&) { return "number"; }
};

template <>
struct Stack<LuaInteger> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_isnumber(L, i) != 0; }
  static LuaInteger Get(lua_State* L, StateCore&, int i) {
    return LuaInteger{static_cast<int64_t>(luaL_checkinteger(L, i))};
  }
  static std::string Name(StateCore&) { return "number"; }
};

template <>
struct Stack<LuaInt32> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_isnumber(L, i) != 0; }
  static LuaInt32 Get(lua_State* L, StateCore&, int i) {
    lua_Number n = luaL_checknumber(L, i);
    if (!(n >= INT32_MIN && n <= INT32_MAX)) luaL_argerror(L, i, "32-bit integer expected");
    return LuaInt32{static_cast<int32_t>(n)};
  }
  static std::string Name(StateCore&) { return "number"; }
};

template <>
struct Stack<LuaFunction> {
  static bool Is(lua_State* L, StateCore&, int i) { return IsNilOrNone(L, i) || lua_isfunction(L, i); }
  static LuaFunction Get(lua_State* L, StateCore& c, int i) {
    if (IsNilOrNone(L, i)) return {};
    luaL_checktype(L, i, LUA_TFUNCTION);
    return LuaFunction{ScriptFunctionRef(ScriptRef::Hold(L, c, i))};
  }
  static std::string Name(StateCore&) { return "function or nil"; }
};

template <>
struct Stack<PlainValue> {
  static bool Is(lua_State*, StateCore&, int) { return true; }
  static PlainValue Get(lua_State* L, StateCore& c, int i) { return PlainValueAt(L, c, i); }
  static std::string Name(StateCore&) { return "value"; }
};

template <class T>
struct Stack<AsIs<T>> {
  static bool Is(lua_State* L, StateCore& c, int i) { return Stack<T>::Is(L, c, i); }
  static AsIs<T> Get(lua_State* L, StateCore& c, int i) {
    try {
      return AsIs<T>{static_cast<T>(Stack<T>::Get(L, c, i))};
    } catch (const ArgErrorAsIs&) {
      throw;
    } catch (const ArgError& e) {
      throw ArgErrorAsIs(e.what());
    }
  }
  static std::string Name(StateCore& c) { return Stack<T>::Name(c); }
};

template <class T>
struct Stack<TableArray<T>> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_istable(L, i); }
  static TableArray<T> Get(lua_State* L, StateCore& c, int i) {
    if (!lua_istable(L, i)) ThrowAtPlace(i, "table of " + Stack<T>::Name(c) + " expected");
    int n = static_cast<int>(lua_objlen(L, i));
    std::vector<T> values(static_cast<size_t>(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) {
      lua_rawgeti(L, i, k + 1);
      if (Stack<T>::Is(L, c, -1)) values[static_cast<size_t>(k)] = static_cast<T>(Stack<T>::Get(L, c, -1));
      lua_pop(L, 1);
    }
    return TableArray<T>(L, i, std::move(values));
  }
  static int Push(lua_State* L, StateCore&, const TableArray<T>& t) {
    lua_pushvalue(L, t.index());
    return 1;
  }
  static std::string Name(StateCore& c) { return "table of " + Stack<T>::Name(c); }
};

template <class T>
struct Stack<MaybeResult<T>> {
  static int Push(lua_State* L, StateCore& c, const MaybeResult<T>& r) {
    return r.value ? Stack<T>::Push(L, c, *r.value) : 0;
  }
};

template <>
struct Stack<MainThreadOf> {
  static int Push(lua_State* L, StateCore&, const MainThreadOf& t) { return PushMainThread(L, t.state); }
};

}  // namespace detail

template <class T>
void TableArray<T>::Set(size_t i, const T& value) {
  if (i >= values_.size()) return;
  values_[i] = value;
  detail::Stack<T>::Push(L_, detail::CoreForRaw(L_), value);
  lua_rawseti(L_, index_, static_cast<int>(i + 1));
}

}  // namespace luakit
