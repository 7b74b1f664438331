#pragma once
// Serialisable fields for TypeRegistry: a component's whole list (FieldList.h) or one data member:
//   engine::AddFields(registry, "ScrollRect", ScrollRect::Fields());
//   registry.AddField("Image", engine::MakeField("sprite", &Image::sprite));
// bool is a flag, other arithmetic types and enums numbers (an enum takes the number as given),
// std::string a text, Ref<T> (T a game object or a component) a reference within the object's
// tree, std::shared_ptr<T> an asset by path (a texture given for a sprite becomes a sprite of the
// whole picture, a sprite given for a texture gives its texture).
#include <cmath>
#include <tuple>
#include <utility>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/TypeRegistry.h"
#include "engine/assets/AssetCast.h"

namespace engine {

namespace field_detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using type = T;
};

// A number from a prefab, clamped into the member's range (NaN reads as 0) rather than an
// out-of-range conversion.
template <class M>
M ToNumber(double v) {
  if constexpr (std::is_integral_v<M>) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<M>::lowest())) return std::numeric_limits<M>::lowest();
    if (v >= static_cast<double>(std::numeric_limits<M>::max())) return std::numeric_limits<M>::max();
    return static_cast<M>(v);
  } else {
    if (v > static_cast<double>(std::numeric_limits<M>::max())) return std::numeric_limits<M>::infinity();
    if (v < static_cast<double>(std::numeric_limits<M>::lowest())) return -std::numeric_limits<M>::infinity();
    return static_cast<M>(v);
  }
}

// A member's value as a field value, and a field value into a member of type M (false when the
// value is not of the member's kind, which leaves the member as it is).
template <class M>
FieldValue Write(const M& value) {
  if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, std::string>) {
    return value;
  } else if constexpr (std::is_arithmetic_v<M>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_enum_v<M>) {
    return static_cast<double>(static_cast<std::underlying_type_t<M>>(value));
  } else if constexpr (IsRef<M>::value) {
    return std::static_pointer_cast<Object>(value.lock());
  } else if constexpr (IsShared<M>::value) {
    return std::static_pointer_cast<Object>(value);
  } else {
    static_assert(sizeof(M) == 0, "not a serialisable field type");
  }
}

template <class M>
bool Read(const FieldValue& v, M& out) {
  if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, std::string>) {
    if (!std::holds_alternative<M>(v)) return false;
    out = std::get<M>(v);
  } else if constexpr (std::is_arithmetic_v<M>) {
    if (!std::holds_alternative<double>(v)) return false;
    out = ToNumber<M>(std::get<double>(v));
  } else if constexpr (std::is_enum_v<M>) {
    if (!std::holds_alternative<double>(v)) return false;
    out = static_cast<M>(ToNumber<std::underlying_type_t<M>>(std::get<double>(v)));
  } else if constexpr (IsRef<M>::value) {
    using T = typename IsRef<M>::type;
    auto* o = std::get_if<std::shared_ptr<Object>>(&v);
    out = M(o ? std::dynamic_pointer_cast<T>(*o) : nullptr);
  } else if constexpr (IsShared<M>::value) {
    using T = typename IsShared<M>::type;
    auto* o = std::get_if<std::shared_ptr<Object>>(&v);
    out = o ? AssetAs<T>(*o) : nullptr;
  } else {
    static_assert(sizeof(M) == 0, "not a serialisable field type");
  }
  return true;
}

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
  else if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) return FieldKind::Number;
  else if constexpr (std::is_same_v<M, std::string>) return FieldKind::Text;
  else if constexpr (IsRef<M>::value) return FieldKind::ObjectRef;
  else if constexpr (IsShared<M>::value) return FieldKind::AssetRef;
  else static_assert(sizeof(M) == 0, "not a serialisable field type");
}

// A field whose value is got from and put into a C by two callables.
template <class C, class V, class Get, class Put>
ComponentField FieldOf(std::string name, Get get, Put put) {
  static_assert(std::is_base_of_v<Component, C>);
  ComponentField f;
  f.name = std::move(name);
  f.kind = KindOf<V>();
  f.get = [get](const Component& c) -> FieldValue {
    auto* p = dynamic_cast<const C*>(&c);
    return p ? Write<V>(get(*p)) : FieldValue{};
  };
  f.set = [put](Component& c, const FieldValue& v) {
    auto* p = dynamic_cast<C*>(&c);
    if (!p) return;
    V value{};
    if (Read(v, value)) put(*p, std::move(value));
  };
  return f;
}

template <class C, class M>
ComponentField FieldFrom(const fields::Member<C, M>& d) {
  auto member = d.member;
  auto accepts = d.accepts;
  ComponentField f = FieldOf<C, M>(
      std::string(d.name), [member](const C& c) -> const M& { return c.*member; },
      [member](C& c, M v) { c.*member = std::move(v); });
  if (accepts) {
    f.set = [set = std::move(f.set), accepts](Component& c, const FieldValue& v) {
      if (auto* n = std::get_if<double>(&v); n && !accepts(*n)) return;
      set(c, v);
    };
  }
  return f;
}

template <class C, class G, class S, class L>
ComponentField FieldFrom(const fields::Accessor<C, G, S, L>& d) {
  using V = std::decay_t<std::invoke_result_t<G, const C&>>;
  G get = d.get;
  L load = d.load;
  return FieldOf<C, V>(
      std::string(d.name), [get](const C& c) -> V { return (c.*get)(); }, [load](C& c, V v) { (c.*load)(std::move(v)); });
}

template <class C, class M, class... Parts, class V, class P>
ComponentField PartField(const fields::Composite<C, M, Parts...>& d, const fields::PartOf<V, P>& part) {
  static_assert(std::is_same_v<M, V> && std::is_arithmetic_v<P>);
  auto member = d.member;
  auto inner = part.part;
  return FieldOf<C, P>(
      std::string(d.name) + "." + std::string(part.name), [member, inner](const C& c) { return (c.*member).*inner; },
      [member, inner](C& c, P v) { (c.*member).*inner = v; });
}
}  // namespace field_detail

template <class C, class M>
ComponentField MakeField(std::string name, M C::*member) {
  fields::Member<C, M> d{name, member};
  ComponentField f = field_detail::FieldFrom(d);
  f.name = std::move(name);
  return f;
}

// Adds every field of a component's list (its static Fields()) to the registered `type`; a value
// member set part by part gives one number field per part ("padding.left").
template <class... F>
void AddFields(TypeRegistry& registry, std::string_view type, const std::tuple<F...>& list) {
  auto add = [&](const auto& d) {
    if constexpr (requires { d.parts; }) {
      std::apply(
          [&](const auto&... part) {
            (registry.AddField(type, field_detail::PartField(d, part)), ...);
          },
          d.parts);
    } else {
      registry.AddField(type, field_detail::FieldFrom(d));
    }
  };
  std::apply([&](const auto&... d) { (add(d), ...); }, list);
}

}  // namespace engine
