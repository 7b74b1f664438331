#pragma once
// A component's serialised fields, declared once beside the component as a static Fields():
// prefabs read the list through engine::AddFields (SerializedField.h), scripts through
// luakit::bind::BindFields, so the two cannot list different fields.
//
//   static constexpr auto Fields() {
//     using namespace fields;
//     return List(Field("content", &ScrollRect::content),                  // a data member
//                 Field("isOn", &Toggle::isOn, &Toggle::SetIsOn)           // getter and setter
//                     .LoadedBy(&Toggle::SetIsOnWithoutNotify),            // ...prefabs set quietly
//                 Field("padding", &LayoutGroup::padding,                  // prefabs: padding.left...
//                       Part("left", &RectOffset::left), Part("right", &RectOffset::right)),
//                 Field("controller", &A::controller, &A::SetController).PrefabOnly(),
//                 Field("createdCells", &Source::createdCells).ScriptReadOnly());
//   }
//
// A field's kind for prefabs follows its C++ type (see SerializedField.h).
#include <string_view>
#include <tuple>
#include <type_traits>

namespace engine::fields {

// A data member read and written as it is.
template <class C, class M>
struct Member {
  std::string_view name;
  M C::*member;
  bool script = true;  // false: prefabs only (its type is not one scripts can hold)
  bool scriptWrites = true;  // false: scripts read it only (the component keeps it up to date)
  // Prefabs: a number outside the member's meaning leaves the member as it is (null: any).
  bool (*accepts)(double) = nullptr;

  constexpr Member PrefabOnly() const {
    Member m = *this;
    m.script = false;
    return m;
  }
  constexpr Member ScriptReadOnly() const {
    Member m = *this;
    m.scriptWrites = false;
    return m;
  }
  constexpr Member LoadedIf(bool (*test)(double)) const {
    Member m = *this;
    m.accepts = test;
    return m;
  }
};

// A value read through a getter and written through a setter (which clamps, notifies, ...);
// prefabs write through `load`, the setter unless said otherwise.
template <class C, class G, class S, class L = S>
struct Accessor {
  std::string_view name;
  G get;
  S set;
  L load;
  bool script = true;

  constexpr Accessor PrefabOnly() const {
    Accessor a = *this;
    a.script = false;
    return a;
  }
  template <class L2>
  constexpr Accessor<C, G, S, L2> LoadedBy(L2 loader) const {
    return {name, get, set, loader, script};
  }
};

// One number inside a value member: a prefab names it "member.part".
template <class V, class P>
struct PartOf {
  std::string_view name;
  P V::*part;
};

// A value member (a vector, an offset) scripts hold whole and prefabs set part by part.
template <class C, class M, class... Parts>
struct Composite {
  std::string_view name;
  M C::*member;
  std::tuple<Parts...> parts;
  bool script = true;
};

namespace detail {
template <class F>
struct ClassOf;
template <class C, class R, class... A>
struct ClassOf<R (C::*)(A...) const> {
  using type = C;
};
template <class C, class R, class... A>
struct ClassOf<R (C::*)(A...) const noexcept> {
  using type = C;
};
}  // namespace detail

template <class C, class M>
constexpr Member<C, M> Field(std::string_view name, M C::*member) {
  return {name, member};
}
template <class G, class S, std::enable_if_t<std::is_member_function_pointer_v<G>, int> = 0>
constexpr Accessor<typename detail::ClassOf<G>::type, G, S> Field(std::string_view name, G get, S set) {
  return {name, get, set, set};
}
template <class V, class P>
constexpr PartOf<V, P> Part(std::string_view name, P V::*part) {
  return {name, part};
}
template <class C, class M, class... V, class... P>
constexpr Composite<C, M, PartOf<V, P>...> Field(std::string_view name, M C::*member, PartOf<V, P>... parts) {
  static_assert(sizeof...(parts) > 0);
  return {name, member, std::tuple<PartOf<V, P>...>(parts...)};
}

template <class... F>
constexpr std::tuple<F...> List(F... fields) {
  return {fields...};
}

}  // namespace engine::fields
