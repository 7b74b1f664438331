/*
 * Converts values between C++ and the Lua stack, and wraps C++ callables so that Lua calls can
 * reach them. MakeCallable deduces a signature and builds a FunctionCallable; for a call, Accepts
 * tests the arguments with Is, then Invoke converts them with Get, runs the function and pushes
 * the result through PushReturn. Callbacks run the other way: MakeDelegate pushes its arguments,
 * calls the Lua function and reads back one result. Bound objects sit in a box that either owns
 * them or, for engine objects, holds a weak handle that is locked for the call.
 */
#pragma once
// How each C++ type crosses the Lua stack. Stack<T> answers four questions for a decayed type:
// Is (could the value at an index be a T, for choosing an overload), Get (the value as a
// holder that converts to the parameter type; throws ArgError), Push (returns how many values
// it pushed) and Name (the expected type, for messages).
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"
#include "luakit/detail/StateCore.h"

namespace luakit::detail {

// Declared here and defined much further down, where it handles bound classes. Enable exists so
// that the partial specialisations can select whole families of types, such as integers or enums;
// a type that no specialisation matches falls to the general definition.
template <class T, class Enable = void>
struct Stack;

// "X expected, got Y".
[[noreturn]] void ThrowType(lua_State* L, StateCore& c, int idx, std::string_view expected);
void PushValue(lua_State* L, StateCore& c, const ScriptValue& value);
ScriptValue ToValue(lua_State* L, StateCore& c, int idx);
// The state's shared metatable for callable userdata (delegates pushed back to Lua).
void PushCallableMetatable(lua_State* L, StateCore& c);
// Entry point of the closures made by the std::function Push at the end of the file. It finds the
// userdata holding the Callable pointer in upvalue 1 and the StateCore pointer in upvalue 2, so
// both places must change together.
int DispatchCallable(lua_State* L);
// Starts a call from C++: checks the stack for the function and `nargs` arguments (raising
// ScriptError when it cannot grow) and pushes the message handler. Returns the base to pass
// to ProtectedCall; the caller pushes the function and the arguments next.
int BeginCall(StateCore& c, int nargs);

// An index past the top has type LUA_TNONE, which is -1, and nil is 0, so one comparison covers a
// missing argument and an explicit nil.
inline bool IsNilOrNone(lua_State* L, int i) { return lua_type(L, i) <= LUA_TNIL; }

// Decides throughout this header whether a class travels by weak handle or is owned by its box.
template <class T>
constexpr bool kIsEngine = std::is_base_of_v<engine::Object, std::remove_cv_t<T>>;

template <class T>
struct IsOptional : std::false_type {};
// FunctionCallable uses this to work out how many arguments a call must have.
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A parameter type whose conversion itself reports a missing argument (an opt-in, so that
// such a parameter does not count towards the required arguments).
template <class T>
struct MayBeAbsent : std::false_type {};
// A parameter type that takes every argument from its place on (it comes last).
template <class T>
struct TakesRest : std::false_type {};

// True when a raw pointer or reference is enough to recover shared ownership, which lets such an
// object be pushed without copying it.
template <class T>
constexpr bool kSharesFromThis = requires(T* t) { t->shared_from_this(); };

// ---- scalars ----

template <>
struct Stack<bool> {
  // Only a real boolean counts. Lua's truthiness is not applied to arguments, so nil or 0 does not
  // pass for a bool parameter; callback results are treated more loosely in DelegateResult.
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, StateCore& c, int i) {
    if (lua_type(L, i) != LUA_TBOOLEAN) ThrowType(L, c, i, "boolean");
    return lua_toboolean(L, i) != 0;
  }
  static int Push(lua_State* L, StateCore&, bool v) {
    lua_pushboolean(L, v);
    return 1;
  }
  static std::string Name(StateCore&) { return "boolean"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  // Tests the type alone, so the string "5" is refused although lua_tonumber would convert it.
  // That keeps number and string overloads apart. The range is checked only in Get.
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, StateCore& c, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) ThrowType(L, c, i, "number");
    double d = lua_tonumber(L, i);
    // Truncates toward zero, as a cast would; anything that does not fit is refused.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // For int64_t the maximum rounds up to 2^63 as a double and adding 1 changes nothing, so the
    // check below becomes d < 2^63, which is still the right upper limit.
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    // The limits are one step outside the type because the fraction is cut off afterwards. For
    // uint8_t, 255.9 passes and becomes 255, -0.5 becomes 0, and 256 is refused. The negated form
    // also refuses NaN, for which both comparisons are false.
    if (!(d > lo - 1) || !(d < hi + 1)) throw ArgError("number out of range for an integer");
    return static_cast<T>(d);
  }
  static int Push(lua_State* L, StateCore&, T v) {
    // With a lua_Number of type double, 64-bit values beyond 2^53 may be rounded to a neighbour.
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
  static std::string Name(StateCore&) { return "number"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, StateCore& c, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) ThrowType(L, c, i, "number");
    return static_cast<T>(lua_tonumber(L, i));
  }
  static int Push(lua_State* L, StateCore&, T v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
  static std::string Name(StateCore&) { return "number"; }
};

// Enums travel as their number.
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = Stack<std::underlying_type_t<T>>;
  static bool Is(lua_State* L, StateCore& c, int i) { return U::Is(L, c, i); }
  // The range check is that of the underlying type; whether the number matches a named enumerator
  // is not looked at.
  static T Get(lua_State* L, StateCore& c, int i) { return static_cast<T>(U::Get(L, c, i)); }
  static int Push(lua_State* L, StateCore& c, T v) {
    return U::Push(L, c, static_cast<std::underlying_type_t<T>>(v));
  }
  static std::string Name(StateCore&) { return "number"; }
};

// ---- strings and bytes (whole Lua strings, embedded zeros kept) ----

inline std::string_view StringAt(lua_State* L, StateCore& c, int i) {
  // Must precede lua_tolstring, which would turn a number into a string in place and so change the
  // caller's stack slot.
  if (lua_type(L, i) != LUA_TSTRING) ThrowType(L, c, i, "string");
  size_t n = 0;
  const char* s = lua_tolstring(L, i, &n);
  return {s, n};
}

template <>
struct Stack<std::string> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string Get(lua_State* L, StateCore& c, int i) { return std::string(StringAt(L, c, i)); }
  static int Push(lua_State* L, StateCore&, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

template <>
struct Stack<std::string_view> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TSTRING; }
  // A view of the Lua string, which the stack keeps alive for the call.
  static std::string_view Get(lua_State* L, StateCore& c, int i) { return StringAt(L, c, i); }
  static int Push(lua_State* L, StateCore&, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

template <>
struct Stack<const char*> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TSTRING; }
  // Lua ends its strings with a zero, so the pointer works as a C string, but a reader that stops
  // at the first zero misses what follows an embedded one. It is valid only while the string stays
  // on the stack.
  static const char* Get(lua_State* L, StateCore& c, int i) { return StringAt(L, c, i).data(); }
  static int Push(lua_State* L, StateCore&, const char* v) {
    // A null pointer becomes nil, so one value is pushed in either case.
    if (v)
      lua_pushstring(L, v);
    else
      lua_pushnil(L);
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

// A full specialisation, so it wins over the general vector one below: bytes travel as a Lua
// string, not as a table of numbers.
template <>
struct Stack<std::vector<uint8_t>> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<uint8_t> Get(lua_State* L, StateCore& c, int i) {
    auto s = StringAt(L, c, i);
    return {s.begin(), s.end()};
  }
  static int Push(lua_State* L, StateCore&, const std::vector<uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

template <>
struct Stack<std::span<const uint8_t>> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TSTRING; }
  // Borrows the Lua string's memory without copying. A function that needs the bytes after it
  // returns has to copy them or take a vector.
  static std::span<const uint8_t> Get(lua_State* L, StateCore& c, int i) {
    auto s = StringAt(L, c, i);
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }
  static int Push(lua_State* L, StateCore&, std::span<const uint8_t> v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
  static std::string Name(StateCore&) { return "string"; }
};

// ---- the kit's own value types ----

template <>
struct Stack<ScriptValue> {
  // Matches whatever is there, even a missing argument, so an overload with this parameter does
  // not narrow the choice at that position.
  static bool Is(lua_State*, StateCore&, int) { return true; }
  static ScriptValue Get(lua_State* L, StateCore& c, int i) { return ToValue(L, c, i); }
  static int Push(lua_State* L, StateCore& c, const ScriptValue& v) {
    PushValue(L, c, v);
    return 1;
  }
  static std::string Name(StateCore&) { return "value"; }
};

// Common part of the table and function references. Nil gives an empty reference, but the
// parameter still counts as required unless MayBeAbsent is specialised for it, so a script has to
// pass the nil.
template <class Ref, int LuaType>
struct RefStack {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LuaType || IsNilOrNone(L, i); }
  static Ref Get(lua_State* L, StateCore& c, int i) {
    if (IsNilOrNone(L, i)) return Ref();
    if (lua_type(L, i) != LuaType) ThrowType(L, c, i, lua_typename(L, LuaType));
    return Ref(ScriptRef::Hold(L, c, i));
  }
  static int Push(lua_State* L, StateCore& c, const Ref& r) {
    // Keeps the promise of exactly one value when the reference has nothing to push.
    if (!r.PushTo(L, c)) lua_pushnil(L);
    return 1;
  }
  static std::string Name(StateCore&) { return LuaType == LUA_TTABLE ? "table" : "function"; }
};
template <>
struct Stack<ScriptTableRef> : RefStack<ScriptTableRef, LUA_TTABLE> {};
template <>
struct Stack<ScriptFunctionRef> : RefStack<ScriptFunctionRef, LUA_TFUNCTION> {};

// ---- containers ----

template <class T>
struct Stack<std::optional<T>> {
  static bool Is(lua_State* L, StateCore& c, int i) { return IsNilOrNone(L, i) || Stack<T>::Is(L, c, i); }
  static std::optional<T> Get(lua_State* L, StateCore& c, int i) {
    if (IsNilOrNone(L, i)) return std::nullopt;
    // Get may return a holder instead of a T, so the cast makes the real T that the optional
    // stores.
    return std::optional<T>(static_cast<T>(Stack<T>::Get(L, c, i)));
  }
  static int Push(lua_State* L, StateCore& c, const std::optional<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    return Stack<T>::Push(L, c, *v);
  }
  static std::string Name(StateCore& c) { return Stack<T>::Name(c) + " or nil"; }
};

// Reads the element on top of the stack as T (the caller pops it).
template <class T>
T ElementOnTop(lua_State* L, StateCore& c, std::string_view what) {
  // Testing here lets the message name the element or key at fault. Table {1, "a"} read as a
  // vector of int gives a text starting "bad element #2 (number expected". An element of the right
  // type but out of range still fails inside Get, with Get's own message.
  if (!Stack<T>::Is(L, c, -1))
    throw ArgError(std::string(what) + " (" + Stack<T>::Name(c) + " expected, got " + TypeNameAt(L, c, -1) + ")");
  return static_cast<T>(Stack<T>::Get(L, c, -1));
}

template <class T, class A>
struct Stack<std::vector<T, A>> {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static std::vector<T, A> Get(lua_State* L, StateCore& c, int i) {
    if (lua_type(L, i) != LUA_TTABLE) ThrowType(L, c, i, "table");
    // Turns a negative index into an absolute one, because the pushes below would shift what it
    // refers to. With a top of 3, index -1 becomes 3 + (-1) + 1 = 3.
    int t = i < 0 ? lua_gettop(L) + i + 1 : i;
    std::vector<T, A> out;
    // The raw length, without metamethods. Only elements 1 to n are read; named keys in the table
    // are ignored.
    size_t n = lua_objlen(L, t);
    out.reserve(n);
    for (size_t k = 1; k <= n; ++k) {
      lua_rawgeti(L, t, static_cast<int>(k));
      out.push_back(ElementOnTop<T>(L, c, "bad element #" + std::to_string(k)));
      lua_pop(L, 1);
    }
    return out;
  }
  static int Push(lua_State* L, StateCore& c, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    int k = 0;
    for (const auto& e : v) {
      // The element must push exactly one value, or the table is no longer at -2 for lua_rawseti.
      // An element that pushes nil leaves a hole at its position.
      Stack<T>::Push(L, c, e);
      lua_rawseti(L, -2, ++k);
    }
    return 1;
  }
  static std::string Name(StateCore&) { return "table"; }
};

template <class MapType, class T>
struct StringMapStack {
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static MapType Get(lua_State* L, StateCore& c, int i) {
    if (lua_type(L, i) != LUA_TTABLE) ThrowType(L, c, i, "table");
    // Made absolute for the same reason as in the vector's Get: lua_next pushes a key and a value
    // above the table.
    int t = i < 0 ? lua_gettop(L) + i + 1 : i;
    MapType out;
    // A nil key asks lua_next for the first entry.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
      // Never convert the key in place: lua_next needs it unchanged.
      if (lua_type(L, -2) != LUA_TSTRING)
        throw ArgError("bad key (string expected, got " + TypeNameAt(L, c, -2) + ")");
      size_t n = 0;
      const char* k = lua_tolstring(L, -2, &n);
      // Copied with its length, so keys that contain zeros stay distinct.
      std::string key(k, n);
      out.insert_or_assign(key, ElementOnTop<T>(L, c, "bad value for key '" + key + "'"));
      // Drops only the value; the key stays on top for the next lua_next, which pops it.
      lua_pop(L, 1);
    }
    return out;
  }
  static int Push(lua_State* L, StateCore& c, const MapType& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      lua_pushlstring(L, k.data(), k.size());
      Stack<T>::Push(L, c, v);
      lua_rawset(L, -3);
    }
    return 1;
  }
  static std::string Name(StateCore&) { return "table"; }
};
// The map type is passed on whole, so that custom comparers, hashes and allocators are kept and
// both kinds of map share one implementation.
template <class T, class C, class A>
struct Stack<std::map<std::string, T, C, A>> : StringMapStack<std::map<std::string, T, C, A>, T> {};
template <class T, class H, class E, class A>
struct Stack<std::unordered_map<std::string, T, H, E, A>>
    : StringMapStack<std::unordered_map<std::string, T, H, E, A>, T> {};

// Several results.
template <class... T>
struct Stack<std::tuple<T...>> {
  // Returns the sum of what the elements pushed, so a pair of scalars gives 2 and an empty tuple
  // 0. There is no Is or Get: a tuple can be returned to Lua but not taken as a parameter.
  static int Push(lua_State* L, StateCore& c, const std::tuple<T...>& v) {
    return std::apply([&](const auto&... e) { return (0 + ... + Stack<std::decay_t<decltype(e)>>::Push(L, c, e)); },
                      v);
  }
  static std::string Name(StateCore&) { return "values"; }
};

// ---- bound classes ----

// A bound object passed to C++, converting to T&, T* or std::shared_ptr<T>. An owned object is
// kept alive by its userdata, which stays on the stack for the call (so only a pointer to the
// box's owner is held); an engine object is locked for the call.
template <class T>
struct ObjectArg {
  std::shared_ptr<void> locked;                 // engine objects
  const std::shared_ptr<void>* owner = nullptr;  // owned objects: the box's
  T* ptr = nullptr;
  // Has no null check, so it relies on ObjectAt having been called with nullable false, as the
  // by-value and by-reference Stack does.
  operator T&() const { return *ptr; }
  operator T*() const { return ptr; }
  // Uses the aliasing constructor: ownership is shared with the box or the lock, while the pointer
  // is the T inside it, which may be a base part at another address. This is the conversion to use
  // when C++ keeps the object after the call.
  operator std::shared_ptr<T>() const { return ptr ? std::shared_ptr<T>(owner ? *owner : locked, ptr) : nullptr; }
};

[[noreturn]] void ThrowDestroyed(const ClassInfo& cls);

template <class T>
bool IsObjectAt(lua_State* L, StateCore& c, int i) {
  Box* box = TestBox(L, c, i);
  if (!box) return false;
  if constexpr (kIsEngine<T>) {
    if (!box->cls->engine) return false;
    // The registered class is tried first, and it needs no live object. A destroyed object of the
    // right class therefore still matches its overload, and Get can then report it as destroyed
    // instead of as a type mismatch.
    if (box->cls->IsA(TypeKey<T>())) return true;
    // The object may really be of a more derived type than the class it was boxed as, so the live
    // object has the last word.
    auto obj = box->weak.lock();
    return obj && dynamic_cast<T*>(obj.get()) != nullptr;
  } else {
    return box->cls->IsA(TypeKey<T>());
  }
}

// The object at `i` as T, or a null ObjectArg for nil when `nullable`.
template <class T>
ObjectArg<T> ObjectAt(lua_State* L, StateCore& c, int i, bool nullable) {
  if (nullable && IsNilOrNone(L, i)) return {};
  Box* box = TestBox(L, c, i);
  if (!box) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
  if constexpr (kIsEngine<T>) {
    // Owned boxes are turned away before the weak handle is read, since only engine objects are
    // reached through it.
    if (!box->cls->engine) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
    std::shared_ptr<engine::Object> obj = box->weak.lock();
    // Two cases end here: the memory is gone, or something still holds the object but the engine
    // has marked it destroyed.
    if (!obj || obj->IsDestroyed()) ThrowDestroyed(*box->cls);
    T* t = dynamic_cast<T*>(obj.get());
    if (!t) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
    return {std::move(obj), nullptr, t};
  } else {
    // The box stores a void pointer, so CastTo walks the registered classes to find the T part and
    // returns null if there is none. The static_cast below is valid only because the address has
    // already been adjusted for T.
    void* p = box->cls->CastTo(box->strong.get(), TypeKey<T>());
    if (!p) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
    return {nullptr, &box->strong, static_cast<T*>(p)};
  }
}

template <class T>
int PushEngine(lua_State* L, StateCore& c, T* obj) {
  // Const is dropped here, since scripts have no notion of a const object. The cast to Object
  // gives the push a single pointer type for every engine class.
  PushEngineObject(L, c, obj ? static_cast<engine::Object*>(const_cast<std::remove_cv_t<T>*>(obj)) : nullptr);
  return 1;
}

// Pushes an owned object as its most derived registered class.
template <class T>
int PushShared(lua_State* L, StateCore& c, const std::shared_ptr<T>& p) {
  using U = std::remove_cv_t<T>;
  if (!p) {
    lua_pushnil(L);
    return 1;
  }
  std::shared_ptr<void> keep = std::const_pointer_cast<U>(p);
  // For a polymorphic class the real type and the address of the complete object are passed along,
  // so pointers to different bases of one object lead to the same address. Other classes have only
  // their static type to offer.
  if constexpr (std::is_polymorphic_v<U>)
    PushOwned(L, c, TypeKey<U>(), std::move(keep), &typeid(*p), dynamic_cast<void*>(const_cast<U*>(p.get())));
  else
    PushOwned(L, c, TypeKey<U>(), std::move(keep), nullptr, const_cast<U*>(p.get()));
  return 1;
}

// Any other class: a bound class, by value (copied into an owned box) or by reference.
template <class T, class Enable>
struct Stack {
  // Catches types that no specialisation handles, such as a raw pointer to a scalar, while
  // compiling and with a readable message.
  static_assert(std::is_class_v<T>, "this type cannot cross to Lua");
  static bool Is(lua_State* L, StateCore& c, int i) { return IsObjectAt<T>(L, c, i); }
  // Not nullable: a parameter taken by value or reference refuses nil, whereas the pointer,
  // shared_ptr and Ref forms accept it.
  static ObjectArg<T> Get(lua_State* L, StateCore& c, int i) { return ObjectAt<T>(L, c, i, false); }
  static int Push(lua_State* L, StateCore& c, const T& v) {
    if constexpr (kIsEngine<T>) {
      return PushEngine(L, c, &v);  // engine objects are never copied
    } else {
      // Checked only when this overload is really used, so a class that can be moved but not
      // copied can still be returned by value through the overload below.
      static_assert(std::is_copy_constructible_v<T>, "push a std::shared_ptr to share a non-copyable object");
      return PushShared(L, c, std::make_shared<T>(v));
    }
  }
  static int Push(lua_State* L, StateCore& c, T&& v) {
    if constexpr (kIsEngine<T>) {
      return PushEngine(L, c, &v);
    } else {
      // Moves the result into the object that the box will own, so returning by value costs no
      // copy.
      return PushShared(L, c, std::make_shared<T>(std::move(v)));
    }
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()); }
};

template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using U = std::remove_cv_t<T>;
  static bool Is(lua_State* L, StateCore& c, int i) { return IsNilOrNone(L, i) || IsObjectAt<U>(L, c, i); }
  // Nil or a missing argument becomes a null pointer, which the bound function has to be ready
  // for. A destroyed engine object is an error here, unlike with engine::Ref.
  static ObjectArg<U> Get(lua_State* L, StateCore& c, int i) { return ObjectAt<U>(L, c, i, true); }
  static int Push(lua_State* L, StateCore& c, T* p) {
    if constexpr (kIsEngine<U>) {
      return PushEngine(L, c, p);
    } else {
      // A bare pointer says nothing about who owns the object, so the box could not keep it alive;
      // shared_from_this supplies the missing ownership.
      static_assert(kSharesFromThis<U>,
                    "a raw pointer may cross to Lua only for engine objects or classes that share from this");
      if (!p) {
        lua_pushnil(L);
        return 1;
      }
      // The aliasing constructor is needed because shared_from_this may return a pointer to a base
      // class. It throws std::bad_weak_ptr if no shared_ptr owns the object.
      return PushShared(L, c, std::shared_ptr<T>(p->shared_from_this(), p));
    }
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<U>()) + " or nil"; }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  using U = std::remove_cv_t<T>;
  static bool Is(lua_State* L, StateCore& c, int i) { return IsNilOrNone(L, i) || IsObjectAt<U>(L, c, i); }
  static std::shared_ptr<T> Get(lua_State* L, StateCore& c, int i) {
    return ObjectAt<U>(L, c, i, true);
  }
  static int Push(lua_State* L, StateCore& c, const std::shared_ptr<T>& p) {
    if constexpr (kIsEngine<U>)
      return PushEngine(L, c, p.get());
    else
      return PushShared(L, c, p);
  }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<U>()) + " or nil"; }
};

template <class T>
struct Stack<engine::Ref<T>> {
  static bool Is(lua_State* L, StateCore& c, int i) { return IsNilOrNone(L, i) || IsObjectAt<T>(L, c, i); }
  // A destroyed object passes as a null handle, which is what a handle to it reads as anyway.
  static engine::Ref<T> Get(lua_State* L, StateCore& c, int i) {
    if (IsNilOrNone(L, i)) return {};
    Box* box = TestBox(L, c, i);
    // Only destroyed objects turn into a null handle; a value that is not an engine object at all
    // is still a type error.
    if (!box || !box->cls->engine) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
    auto obj = box->weak.lock();
    if (!obj || obj->IsDestroyed()) return {};
    auto t = std::dynamic_pointer_cast<T>(obj);
    if (!t) ThrowType(L, c, i, c.ClassName(TypeKey<T>()));
    return engine::Ref<T>(t);
  }
  static int Push(lua_State* L, StateCore& c, const engine::Ref<T>& r) { return PushEngine(L, c, r.get()); }
  static std::string Name(StateCore& c) { return c.ClassName(TypeKey<T>()) + " or nil"; }
};

// ---- callbacks ----

// The delegate result: a Lua boolean answer is truthiness; a missing one is the default value.
template <class R>
R DelegateResult(lua_State* L, StateCore& c, int idx, int count) {
  using D = std::decay_t<R>;
  // By Lua's rules 0 and the empty string count as true; nil, false and no result at all give
  // false.
  if constexpr (std::is_same_v<D, bool>) {
    return count > 0 && lua_toboolean(L, idx) != 0;
  } else {
    // A callback that returns nothing to an int delegate yields 0. A type without a default
    // constructor has no such fallback and goes on to Get, which decides what to do with the nil
    // or missing value.
    if constexpr (std::is_default_constructible_v<D>)
      if (count == 0 || IsNilOrNone(L, idx)) return D{};
    return static_cast<D>(Stack<D>::Get(L, c, idx));
  }
}

// A Lua function wrapped for C++ callers; calling it after the reference or its state is gone
// does nothing and returns the default value.
template <class R, class... A>
std::function<R(A...)> MakeDelegate(ScriptFunctionRef fn) {
  // The closure owns the function reference, and the copies that std::function makes carry it
  // along.
  return [fn = std::move(fn)](A... args) -> R {
    StateCore* c = fn.LiveCore();
    if (!c) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    lua_State* L = c->L;
    CallGuard depth(*c);
    // base is the stack height before the handler. If it is 5, the handler sits at 6 and the
    // function at 7, and after the call the results start at 7, which is why they are read from
    // base + 2.
    int base = BeginCall(*c, static_cast<int>(sizeof...(A)));
    int nresults = 0;
    try {
      fn.PushTo(L, *c);
      (Stack<std::decay_t<A>>::Push(L, *c, args), ...);
    } catch (...) {
      // Converting an argument can throw halfway, so the handler, the function and whatever was
      // already pushed are removed before the exception goes on.
      lua_settop(L, base);
      throw;
    }
    // The count passed is the number of C++ parameters, so each of them must push exactly one
    // value.
    nresults = ProtectedCall(*c, base, static_cast<int>(sizeof...(A)));
    if constexpr (std::is_void_v<R>) {
      lua_settop(L, base);
    } else {
      // The result is converted while it is still on the stack, and a failure is only noted. The
      // stack is restored next, and the error is raised last, so neither path leaves values
      // behind.
      std::optional<std::decay_t<R>> out;
      std::string failure;
      try {
        out.emplace(DelegateResult<R>(L, *c, base + 2, nresults));
      } catch (const std::exception& e) {
        failure = std::string("bad callback result (") + e.what() + ")";
      }
      lua_settop(L, base);
      if (!out) ScriptError::Raise(std::move(failure), "");
      return std::move(*out);
    }
  };
}

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  using Fn = std::function<R(A...)>;
  static bool Is(lua_State* L, StateCore&, int i) { return lua_type(L, i) == LUA_TFUNCTION || IsNilOrNone(L, i); }
  static Fn Get(lua_State* L, StateCore& c, int i) {
    if (IsNilOrNone(L, i)) return {};
    if (lua_type(L, i) != LUA_TFUNCTION) ThrowType(L, c, i, "function");
    // Hold takes a reference to the function, so the delegate can be called after the stack slot
    // is gone.
    return MakeDelegate<R, A...>(ScriptFunctionRef(ScriptRef::Hold(L, c, i)));
  }
  static int Push(lua_State* L, StateCore& c, const Fn& f);  // below, after FunctionCallable
  static std::string Name(StateCore&) { return "function"; }
};

// ---- bound functions ----

template <class P>
constexpr bool kIsStateParam = std::is_same_v<std::remove_cvref_t<P>, lua_State*>;

// Strips const and references, so std::string and const std::string& share one conversion.
template <class P>
using StackOf = Stack<std::remove_cvref_t<P>>;

// The holder is whatever Get returns: a std::string for a string, an ObjectArg for a bound class.
// It is the object that lives in the argument tuple during the call.
template <class P, bool IsState = kIsStateParam<P>>
struct HolderFor {
  using Type = decltype(StackOf<P>::Get(std::declval<lua_State*>(), std::declval<StateCore&>(), 0));
};
template <class P>
struct HolderFor<P, true> {
  using Type = lua_State*;
};
template <class P>
using HolderOf = typename HolderFor<P>::Type;

// Hands a holder to its parameter. An lvalue reference binds to the holder itself, or to the
// object it refers to, so nothing is copied; other parameters are moved out, which is fine because
// each holder is used once.
template <class A, class H>
decltype(auto) Pass(H& h) {
  if constexpr (std::is_lvalue_reference_v<A>)
    return static_cast<A>(h);
  else
    return static_cast<A>(std::move(h));
}

// Pushes what a bound function returned. References and pointers to engine objects push the
// object by handle; a reference to another class copies it unless it shares from this.
template <class R, class V>
int PushReturn(lua_State* L, StateCore& c, V&& v) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> && kIsEngine<D>) {
    return PushEngine(L, c, &v);
  } else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> && kSharesFromThis<D>) {
    // Shares the existing object, so a script's changes reach the one C++ holds instead of a copy.
    return PushShared(L, c, std::shared_ptr<D>(const_cast<D&>(v).shared_from_this(), const_cast<D*>(&v)));
  } else {
    return Stack<D>::Push(L, c, std::forward<V>(v));
  }
}

// Binds one C++ callable F, with result R and parameters A, to the Callable interface. Argument
// positions and limits are worked out at compile time, so a call only tests, converts and runs.
template <class F, class R, class... A>
class FunctionCallable final : public Callable {
  // The arrays below have N + 1 places so that they are never of size zero, and kIndex uses the
  // extra one for the arity.
  static constexpr size_t N = sizeof...(A);
  // The Lua index of each parameter (0 for a lua_State* parameter, which takes no argument).
  static constexpr std::array<int, N + 1> kIndex = [] {
    std::array<int, N + 1> a{};
    constexpr bool isState[N + 1] = {kIsStateParam<A>..., false};
    int next = 1;
    // For parameters (T&, lua_State*, int) this gives 1, 0, 2, and the last place becomes 2: the
    // state takes no argument, so the int is the second one Lua passes.
    for (size_t i = 0; i < N; ++i) a[i] = isState[i] ? 0 : next++;
    a[N] = next - 1;  // the arity
    return a;
  }();
  static constexpr int kMin = [] {
    constexpr bool optional[N + 1] = {(IsOptional<std::remove_cvref_t<A>>::value || kIsStateParam<A> ||
                                       MayBeAbsent<std::remove_cvref_t<A>>::value || TakesRest<std::remove_cvref_t<A>>::value)...,
                                      false};
    constexpr bool isState[N + 1] = {kIsStateParam<A>..., false};
    int required = 0, count = 0;
    for (size_t i = 0; i < N; ++i) {
      if (isState[i]) continue;
      ++count;
      // Records the position of the last parameter that cannot be left out. For (int, optional,
      // int, optional) the result is 3, because an optional in front of a required one still needs
      // its place filled, if only with nil.
      if (!optional[i]) required = count;
    }
    return required;
  }();

 public:
  explicit FunctionCallable(F f) : f_(std::move(f)) {
    minArgs = kMin;
    // Without a rest parameter the upper limit is the arity; extra arguments make the function
    // refuse the call instead of being dropped.
    maxArgs = (TakesRest<std::remove_cvref_t<A>>::value || ...) ? std::numeric_limits<int>::max() : kIndex[N];
  }

  bool Accepts(lua_State* L, StateCore& c, int n) const override {
    // The count is tested first, so an index beyond the arguments is only looked at for parameters
    // that may be left out.
    if (n < minArgs || n > maxArgs) return false;
    return AcceptsImpl(L, c, std::index_sequence_for<A...>{});
  }

  int Invoke(lua_State* L, StateCore& c, const FunctionEntry& entry) override {
    return InvokeImpl(L, c, entry, std::index_sequence_for<A...>{});
  }

  // Builds text such as "(number, string or nil)" and leaves out lua_State* parameters, which a
  // script never passes.
  std::string Signature(StateCore& c) const override {
    std::string s;
    (AppendName<A>(s, c), ...);
    return "(" + s + ")";
  }

 private:
  template <class P>
  static void AppendName(std::string& s, StateCore& c) {
    if constexpr (!kIsStateParam<P>) s += (s.empty() ? "" : ", ") + StackOf<P>::Name(c);
  }
  template <size_t... I>
  bool AcceptsImpl([[maybe_unused]] lua_State* L, [[maybe_unused]] StateCore& c, std::index_sequence<I...>) const {
    // Stops at the first mismatch, and is true for a function without parameters. State parameters
    // always match.
    return (ParamAccepts<A>(L, c, kIndex[I]) && ...);
  }
  template <class P>
  static bool ParamAccepts(lua_State* L, StateCore& c, int idx) {
    if constexpr (kIsStateParam<P>)
      return true;
    else
      return StackOf<P>::Is(L, c, idx);
  }
  template <class P>
  static HolderOf<P> GetParam(lua_State* L, StateCore& c, const FunctionEntry& entry, int idx) {
    if constexpr (kIsStateParam<P>) {
      return L;
    } else {
      try {
        return StackOf<P>::Get(L, c, idx);
      } catch (const ArgErrorAsIs&) {
        // This error keeps its text; the handler below rewrites other argument errors through
        // ArgMessage with the argument's index.
        throw;
      } catch (const ArgError& e) {
        throw ArgError(entry.ArgMessage(idx, e.what()));
      }
    }
  }
  // Converts every argument before the function runs, so a bad last argument prevents the call
  // altogether. The tuple lives until the result has been pushed, so a returned reference or view
  // into a holder is still valid at that point.
  template <size_t... I>
  int InvokeImpl(lua_State* L, StateCore& c, [[maybe_unused]] const FunctionEntry& entry,
                 std::index_sequence<I...>) {
    // Braced initialisation converts the arguments left to right.
    [[maybe_unused]] std::tuple<HolderOf<A>...> args{GetParam<A>(L, c, entry, kIndex[I])...};
    if constexpr (std::is_void_v<R>) {
      // std::invoke lets one line serve function objects and member function pointers; for the
      // latter the first argument is the object.
      std::invoke(f_, Pass<A>(std::get<I>(args))...);
      return 0;
    } else {
      return PushReturn<R>(L, c, std::invoke(f_, Pass<A>(std::get<I>(args))...));
    }
  }

  F f_;
};

// The signature of anything callable, with member functions taking their object first.
template <class F>
struct FnSig;
template <class R, class... A>
struct FnSig<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
// A noexcept function has a type of its own, so without this form it would match no signature. The
// same holds for the two member versions below.
template <class R, class... A>
struct FnSig<R (*)(A...) noexcept> : FnSig<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnSig<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<C&, A...>;
  using Call = FnSig<R (*)(A...)>;  // as the call operator of a function object
};
// Keeps the object const, so float (C::*)(int) const gives the parameters (const C&, int), with
// the object as Lua argument 1. A lambda uses Call instead, which leaves the closure object out.
template <class C, class R, class... A>
struct FnSig<R (C::*)(A...) const> {
  using Ret = R;
  using Args = std::tuple<const C&, A...>;
  using Call = FnSig<R (*)(A...)>;
};
template <class C, class R, class... A>
struct FnSig<R (C::*)(A...) noexcept> : FnSig<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FnSig<R (C::*)(A...) const noexcept> : FnSig<R (C::*)(A...) const> {};

template <class F>
struct CallableSig;
template <class F>
  requires(std::is_member_function_pointer_v<F> || std::is_pointer_v<F>)
struct CallableSig<F> {
  using Type = FnSig<F>;
};
// Taking the address of operator() needs exactly one that is not a template, so generic lambdas
// and overloaded function objects do not compile here.
template <class F>
  requires(std::is_class_v<F>)
struct CallableSig<F> {
  using Type = typename FnSig<decltype(&F::operator())>::Call;
};

// Unpacks the argument tuple into a parameter pack again, which FunctionCallable needs to expand
// per parameter.
template <class F, class R, class Tuple>
struct MakeCallableFor;
template <class F, class R, class... A>
struct MakeCallableFor<F, R, std::tuple<A...>> {
  using Type = FunctionCallable<F, R, A...>;
};

template <class F>
std::unique_ptr<Callable> MakeCallable(F f) {
  using D = std::decay_t<F>;
  using Sig = typename CallableSig<D>::Type;
  using Impl = typename MakeCallableFor<D, typename Sig::Ret, typename Sig::Args>::Type;
  // A lambda (float x, float y) returning Vector2 becomes FunctionCallable with R as Vector2 and
  // two float parameters, so it accepts exactly two numbers.
  return std::make_unique<Impl>(std::move(f));
}

// Wraps the delegate in a new Lua closure at each push. A Lua function that went into C++ and
// comes back is thus a different function value from the original, though calling it reaches the
// same code.
template <class R, class... A>
int Stack<std::function<R(A...)>>::Push(lua_State* L, StateCore& c, const Fn& f) {
  if (!f) {
    lua_pushnil(L);
    return 1;
  }
  using Impl = FunctionCallable<Fn, R, A...>;
  // The userdata holds just a pointer. It is set to null before the metatable is attached, and the
  // Callable is created last, so the metatable's code never meets an uninitialised pointer, even
  // if creation throws.
  auto** slot = static_cast<Callable**>(lua_newuserdata(L, sizeof(Callable*)));
  *slot = nullptr;
  PushCallableMetatable(L, c);
  lua_setmetatable(L, -2);
  *slot = new Impl(f);
  lua_pushlightuserdata(L, &c);
  // The userdata and the StateCore pointer become upvalues 1 and 2, in the order they were pushed.
  // Lua sees a plain function, so it passes the LUA_TFUNCTION tests above when handed back to C++.
  lua_pushcclosure(L, DispatchCallable, 2);
  return 1;
}

}  // namespace luakit::detail
