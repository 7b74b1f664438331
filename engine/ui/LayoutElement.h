#pragma once
// What a layout group may know of one child beyond its rect: minimum, preferred and flexible
// sizes (a negative value is unset), or that it takes no part in layout at all.
#include "engine/Behaviour.h"

namespace engine {

class LayoutElement : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "LayoutElement";
  std::string_view TypeName() const override { return kTypeName; }

  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int layoutPriority = 1;
};

}  // namespace engine
