#pragma once
// A component that rewrites the mesh of the UI graphic on its object each time the graphic
// rebuilds (gradients, shadows). Disabled effects are skipped; effects run in component order.
#include "engine/Behaviour.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class BaseMeshEffect : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "BaseMeshEffect";
  std::string_view TypeName() const override { return kTypeName; }
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine
