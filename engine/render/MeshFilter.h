#pragma once
// Holds the mesh that its object's MeshRenderer draws.
#include <memory>

#include "engine/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  static constexpr std::string_view kTypeName = "MeshFilter";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace engine
