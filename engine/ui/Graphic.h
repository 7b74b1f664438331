#pragma once
// The base of everything the UI draws: a colour (multiplied into the picture), whether pointer
// raycasts hit it, and the material it draws with (the default UI material when none is set).
// The picture itself is a mesh a graphic builds from its rect; the renderer draws it. Building
// is OnPopulateMesh, then ModifyMesh of every enabled BaseMeshEffect on the object, in component
// order. Positions are local to the rect (around its pivot).
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

// Colour to pixel colour: each channel clamped to 0..1, times 255, rounded.
Color32 ToColor32(const Color& c);

class Graphic : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Graphic";
  std::string_view TypeName() const override { return kTypeName; }

  Color color = Color::White();
  bool raycastTarget = true;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("color", &Graphic::color, Part("r", &Color::r), Part("g", &Color::g), Part("b", &Color::b),
                      Part("a", &Color::a)),
                Field("raycastTarget", &Graphic::raycastTarget));
  }

  // The tint a control lays over this graphic for its state (white: none). It is multiplied into
  // the picture when the graphic is drawn; `color` stays the graphic's own.
  const Color& stateTint() const { return stateTint_; }
  void SetStateTint(const Color& tint) { stateTint_ = tint; }

  // The engine's default UI material, shared by every graphic without one.
  static const std::shared_ptr<Material>& defaultGraphicMaterial();
  const std::shared_ptr<Material>& material() const { return material_ ? material_ : defaultGraphicMaterial(); }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  Ref<RectTransform> rectTransform() const { return RefCast<RectTransform>(transform()); }

  // The texture the mesh's UVs point into; null draws the vertex colours alone.
  virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }
  // The rect in local space (its rect transform's rect; empty without one).
  Rect localRect() const;
  // Fills `vh` with this graphic's mesh and runs the mesh effects on it.
  void PopulateMesh(VertexHelper& vh);

 protected:
  // A quad over the rect in `color`, UVs 0..1.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  std::shared_ptr<Material> material_;
  Color stateTint_ = Color::White();
};

inline const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
  static const auto kDefault = std::make_shared<Material>("Default UI Material");
  return kDefault;
}

}  // namespace engine
