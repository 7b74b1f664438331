#pragma once
// One value crossing between scripts and C++: nil, a boolean, a number (always a double), a
// string (bytes, zeros kept), a held table or function, an engine object (by handle) or a bound
// C++ object (by shared ownership).
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/NullReferenceError.h"
#include "engine/Object.h"
#include "luakit/ScriptRef.h"
#include "luakit/detail/TypeKey.h"

namespace luakit {

// A value that must be present was nil (the text form of nil, for instance): the engine's error,
// reachable under the kit's name as well.
using engine::NullReferenceError;

// A bound C++ object that is not an engine object, shared with the script that holds it.
class ScriptUserdata {
 public:
  ScriptUserdata() = default;
  template <class T>
  static ScriptUserdata Of(std::shared_ptr<T> object) {
    ScriptUserdata u;
    if (!object) return u;
    u.views_.push_back({detail::TypeKey<T>(), static_cast<void*>(const_cast<std::remove_cv_t<T>*>(object.get()))});
    u.keep_ = std::move(object);
    return u;
  }
  // The object as T: its class or one of its registered bases; null otherwise.
  template <class T>
  std::shared_ptr<T> As() const {
    for (auto& v : views_)
      if (v.key == detail::TypeKey<T>()) return std::shared_ptr<T>(keep_, static_cast<T*>(v.ptr));
    return nullptr;
  }
  bool empty() const { return !keep_; }

  // Kit use: the object as each class of its registered chain, most derived first.
  struct View {
    const void* key;
    void* ptr;
  };
  const std::vector<View>& views() const { return views_; }
  const std::shared_ptr<void>& keep() const { return keep_; }
  static ScriptUserdata FromViews(std::vector<View> views, std::shared_ptr<void> keep) {
    ScriptUserdata u;
    u.views_ = std::move(views);
    u.keep_ = std::move(keep);
    return u;
  }

 private:
  std::vector<View> views_;
  std::shared_ptr<void> keep_;
};

using ScriptValueStorage = std::variant<std::monostate, bool, double, std::string, ScriptTableRef, ScriptFunctionRef,
                                        engine::Ref<engine::Object>, ScriptUserdata>;

// A variant underneath: std::get, std::holds_alternative and std::visit work on it directly.
class ScriptValue : public ScriptValueStorage {
 public:
  enum class Type { Nil, Boolean, Number, String, Table, Function, Object, Userdata };
  using Storage = ScriptValueStorage;

  ScriptValue() = default;
  ScriptValue(std::nullptr_t) {}
  ScriptValue(std::monostate) {}
  ScriptValue(bool b) : Storage(b) {}
  template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  ScriptValue(N n) : Storage(static_cast<double>(n)) {}
  template <class E>
    requires std::is_enum_v<E>
  ScriptValue(E e) : Storage(static_cast<double>(static_cast<std::underlying_type_t<E>>(e))) {}
  ScriptValue(const char* s) {
    if (s) storage() = std::string(s);
  }
  ScriptValue(std::string s) : Storage(std::move(s)) {}
  ScriptValue(std::string_view s) : Storage(std::string(s)) {}
  ScriptValue(std::span<const uint8_t> bytes) : Storage(std::string(bytes.begin(), bytes.end())) {}
  ScriptValue(const std::vector<uint8_t>& bytes) : Storage(std::string(bytes.begin(), bytes.end())) {}
  ScriptValue(ScriptTableRef t) : Storage(std::move(t)) {}
  ScriptValue(ScriptFunctionRef f) : Storage(std::move(f)) {}
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  ScriptValue(const engine::Ref<T>& object) : Storage(engine::Ref<engine::Object>(object)) {}
  ScriptValue(ScriptUserdata u) {
    if (!u.empty()) storage() = std::move(u);
  }
  // A bound C++ object shared with the script.
  template <class T>
  static ScriptValue FromObject(std::shared_ptr<T> object) {
    return ScriptValue(ScriptUserdata::Of(std::move(object)));
  }

  Type type() const { return static_cast<Type>(index()); }
  bool IsNil() const { return type() == Type::Nil; }
  bool IsBool() const { return type() == Type::Boolean; }
  bool IsNumber() const { return type() == Type::Number; }
  bool IsString() const { return type() == Type::String; }
  bool IsTable() const { return type() == Type::Table; }
  bool IsFunction() const { return type() == Type::Function; }
  bool IsObject() const { return type() == Type::Object; }
  bool IsUserdata() const { return type() == Type::Userdata; }

  // Lua's truth: only nil and false are false.
  bool ToBool() const { return !IsNil() && !(IsBool() && !std::get<bool>(storage())); }
  double ToNumber(double fallback = 0) const { return IsNumber() ? std::get<double>(storage()) : fallback; }
  // The string's bytes; empty for anything else.
  std::string_view ToStringView() const {
    return IsString() ? std::string_view(std::get<std::string>(storage())) : std::string_view();
  }
  std::vector<uint8_t> ToBytes() const {
    auto s = ToStringView();
    return {s.begin(), s.end()};
  }
  ScriptTableRef ToTable() const { return IsTable() ? std::get<ScriptTableRef>(storage()) : ScriptTableRef(); }
  ScriptFunctionRef ToFunction() const {
    return IsFunction() ? std::get<ScriptFunctionRef>(storage()) : ScriptFunctionRef();
  }
  template <class T = engine::Object>
  engine::Ref<T> ToObject() const {
    if (!IsObject()) return {};
    return engine::RefCast<T>(std::get<engine::Ref<engine::Object>>(storage()));
  }
  template <class T>
  std::shared_ptr<T> ToUserdata() const {
    return IsUserdata() ? std::get<ScriptUserdata>(storage()).As<T>() : nullptr;
  }

  // The value's text form: "True"/"False", numbers in their shortest exact form (integers
  // without a fraction), strings as they are. Nil throws NullReferenceError.
  std::string ToText() const;
  // The Lua type name ("nil", "number", ...; "userdata" for objects).
  std::string_view TypeName() const;

  const Storage& storage() const { return *this; }
  Storage& storage() { return *this; }
};

// The value's text form (ScriptValue::ToText).
inline std::string ToText(const ScriptValue& v) { return v.ToText(); }

}  // namespace luakit

// ScriptTableRef::ToEntries returns this view; it comes with the values.
#include "luakit/ScriptTableEntries.h"
