#pragma once
// What a canvas draws for one UI object: a mesh with a material and texture. Graphics set it
// each time the canvas pass rebuilds them; components that make their own meshes (a model shown
// in the UI) set it themselves, and the pass draws it where the object has no graphic.
#include <memory>

#include "engine/Component.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class CanvasRenderer : public Component {
 public:
  static constexpr std::string_view kTypeName = "CanvasRenderer";
  std::string_view TypeName() const override { return kTypeName; }

  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMaterial(std::shared_ptr<Material> material, std::shared_ptr<Texture2D> texture) {
    material_ = std::move(material);
    texture_ = std::move(texture);
  }
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Drops the mesh, material and texture.
  void Clear() {
    mesh_.reset();
    material_.reset();
    texture_.reset();
  }
  bool cull = false;  // true: drawn as if empty

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace engine
