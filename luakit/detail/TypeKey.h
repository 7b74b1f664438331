#pragma once
// A process-unique key per C++ type, without RTTI names.
#include <type_traits>

namespace luakit::detail {

template <class T>
inline constexpr char kTypeTag = 0;

template <class T>
constexpr const void* TypeKey() {
  return &kTypeTag<std::remove_cv_t<T>>;
}

}  // namespace luakit::detail
