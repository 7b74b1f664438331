#pragma once
// A UI mesh modifier that colours the vertices of the graphic on its object from BottomColor
// at its lowest vertex to TopColor at its highest (black to white unless set), in place. A
// graphic with no height takes BottomColor. Main thread only.
#include <string_view>

#include "engine/Math.h"
#include "engine/ui/BaseMeshEffect.h"

namespace ui {

class VerticalGradientEffect : public engine::BaseMeshEffect {
 public:
  static constexpr std::string_view kTypeName = "VerticalGradientEffect";
  static constexpr std::string_view kMenuPath = "UI/Effects/Gradient";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Color32 TopColor{255, 255, 255, 255};
  engine::Color32 BottomColor{0, 0, 0, 255};

  void ModifyMesh(engine::VertexHelper& vh) override;
};

}  // namespace ui
