#pragma once
// The UI canvas: the root of drawn UI; a nested canvas with override sorting draws in its own
// sorting order.
#include "engine/Behaviour.h"

namespace engine {

class Canvas : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Canvas";
  std::string_view TypeName() const override { return kTypeName; }
  bool overrideSorting = false;
  int sortingOrder = 0;
};

}  // namespace engine
