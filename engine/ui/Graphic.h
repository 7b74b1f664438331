#pragma once
// The base of everything the UI draws: a colour (multiplied into the picture), whether pointer
// raycasts hit it, and the material it draws with (the default UI material when none is set).
// The picture itself is a mesh a graphic builds from its rect; the renderer draws it.
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// How a graphic's pixels are drawn: the default passes them through; a greyscale material
// draws them grey (the game's "disabled" look).
class Material : public Object {
 public:
  static constexpr std::string_view kTypeName = "Material";
  std::string_view TypeName() const override { return kTypeName; }
  explicit Material(std::string name = "", bool greyscale = false) : Object(std::move(name)), greyscale(greyscale) {}
  bool greyscale = false;
  Color color = Color::White();
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // The engine's default UI material, shared by every graphic without one.
  static const std::shared_ptr<Material>& defaultGraphicMaterial();
  const std::shared_ptr<Material>& material() const { return material_ ? material_ : defaultGraphicMaterial(); }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  Ref<RectTransform> rectTransform() const { return RefCast<RectTransform>(transform()); }

 private:
  std::shared_ptr<Material> material_;
};

inline const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
  static const auto kDefault = std::make_shared<Material>("Default UI Material");
  return kDefault;
}

}  // namespace engine
