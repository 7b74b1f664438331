#pragma once
// A UI mesh modifier that recolours the vertices of the graphic on its object with a left-to-
// right gradient, then (replacing it) a bottom-to-top one, each switched on by its flag. The
// span runs over the vertices' bounds, which always take in the rect's pivot (position 0): on a
// rect whose pivot is its lower-left corner the left edge is exactly LeftColor. A graphic with
// no width (or no height) takes the start colour of that gradient. Main thread only.
#include <string_view>

#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/ui/BaseMeshEffect.h"

namespace ui {

class GradientEffect : public engine::BaseMeshEffect {
 public:
  static constexpr std::string_view kTypeName = "GradientEffect";
  static constexpr std::string_view kMenuPath = "UI/Effect/Gradient";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Color32 LeftColor{255, 255, 255, 255};
  engine::Color32 RightColor{255, 255, 255, 255};
  engine::Color32 TopColor{255, 255, 255, 255};
  engine::Color32 BottomColor{255, 255, 255, 255};
  bool Horizontal = true;
  bool Vertical = true;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Horizontal", &GradientEffect::Horizontal),
                Field("Vertical", &GradientEffect::Vertical));
  }

  void ModifyMesh(engine::VertexHelper& vh) override;
};

}  // namespace ui
