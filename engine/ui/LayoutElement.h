#pragma once
// What a layout group may know of one child beyond its rect: minimum, preferred and flexible
// sizes (a negative value is unset), or that it takes no part in layout at all.
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

class LayoutElement : public Behaviour, public ILayoutElement {
 public:
  static constexpr std::string_view kTypeName = "LayoutElement";
  std::string_view TypeName() const override { return kTypeName; }

  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int layoutPriority = 1;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    using E = LayoutElement;
    return List(Field("ignoreLayout", &E::ignoreLayout), Field("minWidth", &E::minWidth),
                Field("minHeight", &E::minHeight), Field("preferredWidth", &E::preferredWidth),
                Field("preferredHeight", &E::preferredHeight), Field("flexibleWidth", &E::flexibleWidth),
                Field("flexibleHeight", &E::flexibleHeight), Field("layoutPriority", &E::layoutPriority));
  }

  float minSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
  float preferredSize(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
  float flexibleSize(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
  int elementPriority() const override { return layoutPriority; }
};

}  // namespace engine
