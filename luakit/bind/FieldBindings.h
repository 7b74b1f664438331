#pragma once
// A component's field list (engine/FieldList.h) as properties of its script class: data members
// read and write as they are, accessors through their getter and setter (not the quiet setter
// prefabs load through), value members whole ("padding", not "padding.left"). Fields for prefabs
// only are left out; members scripts only read are read-only properties.
//   BindFields(Class<ScrollRect>(state, "ScrollRect").Base<Behaviour>(), ScrollRect::Fields())
//       .Method("StopMovement", &ScrollRect::StopMovement);
#include <tuple>

#include "engine/FieldList.h"
#include "luakit/Binder.h"

namespace luakit::bind {

// The builder is a handle on the registered class: a copy adds to the same class.
template <class T, class... F>
ClassBuilder<T> BindFields(ClassBuilder<T> cls, const std::tuple<F...>& list) {
  auto bind = [&cls](const auto& d) {
    if (!d.script) return;
    if constexpr (requires { d.get; }) {
      cls.Property(d.name, d.get, d.set);
    } else {
      if constexpr (requires { d.scriptWrites; }) {
        if (!d.scriptWrites) {
          cls.ReadOnly(d.name, d.member);
          return;
        }
      }
      cls.Variable(d.name, d.member);
    }
  };
  std::apply([&](const auto&... d) { (bind(d), ...); }, list);
  return cls;
}

}  // namespace luakit::bind
