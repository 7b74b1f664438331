#pragma once
// Serialisable fields from data members, for TypeRegistry::AddField:
//   registry.AddField("Image", engine::MakeField("sprite", &Image::sprite));
// bool is a flag, other arithmetic types and enums numbers (an enum takes the number as given),
// std::string a text, Ref<T> (T a game object or a component) a reference within the object's
// tree, std::shared_ptr<T> an asset by path (a texture given for a sprite becomes a sprite of the
// whole picture, a sprite given for a texture gives its texture).
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Component.h"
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
}  // namespace field_detail

template <class C, class M>
ComponentField MakeField(std::string name, M C::*member) {
  static_assert(std::is_base_of_v<Component, C>);
  ComponentField f;
  f.name = std::move(name);
  auto self = [](Component& c) -> C* { return dynamic_cast<C*>(&c); };
  auto cself = [](const Component& c) -> const C* { return dynamic_cast<const C*>(&c); };
  if constexpr (std::is_same_v<M, bool>) {
    f.kind = FieldKind::Bool;
    f.get = [=](const Component& c) -> FieldValue { return cself(c) ? FieldValue(cself(c)->*member) : FieldValue{}; };
    f.set = [=](Component& c, const FieldValue& v) {
      if (auto* p = self(c); p && std::holds_alternative<bool>(v)) p->*member = std::get<bool>(v);
    };
  } else if constexpr (std::is_arithmetic_v<M>) {
    f.kind = FieldKind::Number;
    f.get = [=](const Component& c) -> FieldValue {
      return cself(c) ? FieldValue(static_cast<double>(cself(c)->*member)) : FieldValue{};
    };
    f.set = [=](Component& c, const FieldValue& v) {
      if (auto* p = self(c); p && std::holds_alternative<double>(v)) p->*member = field_detail::ToNumber<M>(std::get<double>(v));
    };
  } else if constexpr (std::is_enum_v<M>) {
    using U = std::underlying_type_t<M>;
    f.kind = FieldKind::Number;
    f.get = [=](const Component& c) -> FieldValue {
      return cself(c) ? FieldValue(static_cast<double>(static_cast<U>(cself(c)->*member))) : FieldValue{};
    };
    f.set = [=](Component& c, const FieldValue& v) {
      if (auto* p = self(c); p && std::holds_alternative<double>(v))
        p->*member = static_cast<M>(field_detail::ToNumber<U>(std::get<double>(v)));
    };
  } else if constexpr (std::is_same_v<M, std::string>) {
    f.kind = FieldKind::Text;
    f.get = [=](const Component& c) -> FieldValue { return cself(c) ? FieldValue(cself(c)->*member) : FieldValue{}; };
    f.set = [=](Component& c, const FieldValue& v) {
      if (auto* p = self(c); p && std::holds_alternative<std::string>(v)) p->*member = std::get<std::string>(v);
    };
  } else if constexpr (field_detail::IsRef<M>::value) {
    using T = typename field_detail::IsRef<M>::type;
    f.kind = FieldKind::ObjectRef;
    f.get = [=](const Component& c) -> FieldValue {
      const C* p = cself(c);
      if (!p) return {};
      return std::static_pointer_cast<Object>((p->*member).lock());
    };
    f.set = [=](Component& c, const FieldValue& v) {
      auto* p = self(c);
      if (!p) return;
      auto* o = std::get_if<std::shared_ptr<Object>>(&v);
      p->*member = Ref<T>(o ? std::dynamic_pointer_cast<T>(*o) : nullptr);
    };
  } else if constexpr (field_detail::IsShared<M>::value) {
    using T = typename field_detail::IsShared<M>::type;
    f.kind = FieldKind::AssetRef;
    f.get = [=](const Component& c) -> FieldValue {
      const C* p = cself(c);
      if (!p) return {};
      return std::static_pointer_cast<Object>(p->*member);
    };
    f.set = [=](Component& c, const FieldValue& v) {
      auto* p = self(c);
      if (!p) return;
      auto* o = std::get_if<std::shared_ptr<Object>>(&v);
      p->*member = o ? AssetAs<T>(*o) : nullptr;
    };
  } else {
    static_assert(sizeof(M) == 0, "not a serialisable field type");
  }
  return f;
}

}  // namespace engine
