#pragma once
// The base of every drawn UI element (Image, RawImage, Text): a colour, whether it catches
// pointer rays, a material, and the mesh it builds from its rect when the canvas pass draws it.
// Building is OnPopulateMesh, then ModifyMesh of every enabled BaseMeshEffect on the object, in
// component order. Positions are local to the rect (around its pivot).
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class RectTransform;

// Colour to pixel colour: each channel clamped to 0..1, times 255, rounded.
Color32 ToColor32(const Color& c);

class Graphic : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Graphic";
  std::string_view TypeName() const override { return kTypeName; }

  Color color = Color::white();
  bool raycastTarget = true;
  std::shared_ptr<Material> material;  // null: defaultGraphicMaterial()

  // The material graphics draw with when they name none (white, not grey); made once.
  static const std::shared_ptr<Material>& defaultGraphicMaterial();
  const std::shared_ptr<Material>& materialForRendering() const {
    return material ? material : defaultGraphicMaterial();
  }
  // The texture the mesh's UVs point into; null draws the vertex colours alone.
  virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

  // The rect in local space (x, y the bottom-left corner relative to the pivot).
  Rect localRect() const;
  // Fills `vh` with this graphic's mesh and runs the mesh effects on it.
  void PopulateMesh(VertexHelper& vh);

 protected:
  // A quad over the rect in `color`, UVs 0..1.
  virtual void OnPopulateMesh(VertexHelper& vh);
};

}  // namespace engine
