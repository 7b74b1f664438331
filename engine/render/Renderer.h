#pragma once
// What draws a model in the world: the base of mesh renderers, with an enabled switch, the
// sorting layer and order that decide which draws above which (against each other and against
// canvases that override sorting), and the shared material. MeshRenderer draws its object's
// MeshFilter mesh; SkinnedMeshRenderer (its own file) draws a mesh deformed by bones.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
 public:
  static constexpr std::string_view kTypeName = "Renderer";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr std::string_view kDefaultSortingLayer = "Default";

  bool enabled = true;
  std::string sortingLayerName{kDefaultSortingLayer};
  int sortingOrder = 0;
  std::shared_ptr<Material> sharedMaterial;

 protected:
  Renderer() = default;
};

class MeshRenderer : public Renderer {
 public:
  static constexpr std::string_view kTypeName = "MeshRenderer";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
