#pragma once
// Gives an object one sorting order so that effects and models draw above or below the UI: as
// a UI object through a Canvas on it (added when missing, with override sorting), otherwise
// on every Renderer of its tree. A subtree whose root carries a setter of its own is left to
// that setter. Applied when it starts, on SetOrder and on Apply; a non-UI setter also applies
// again in the late update of a frame in which its object has gained direct children (the
// order reaches objects made under it at run time). Main thread only.
#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Transform.h"

namespace ui {

class SortingOrderSetter : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "SortingOrderSetter";
  std::string_view TypeName() const override { return kTypeName; }

  int32_t Order = 0;
  bool IsUI = false;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Order", &SortingOrderSetter::Order),
                Field("IsUI", &SortingOrderSetter::IsUI));
  }
  // The number of direct children when the order was last applied.
  int32_t LastChildCount = 0;

  void Apply();
  void SetOrder(int32_t order);

  void Start() override { Apply(); }
  void LateUpdate() override;

 private:
  void ApplyToHierarchy(const engine::Transform& node, bool root);
  int32_t ChildCount() const;
};

}  // namespace ui
