#pragma once
// The UI image: shows a sprite (or plain colour without one) over its rect, stretched (Simple),
// nine-sliced by the sprite's border (Sliced), or as part of a bar or dial (Filled: the part
// `fillAmount`, 0..1, growing from `fillOrigin` horizontally, vertically or around a point).
// Radial fills measure their angle in the rect's normalised square, as the engine does, so a
// dial at 0.125 from the top reaches the top-right corner. For layout it wants its sprite's size
// (a sliced one: its border), in canvas units.
#include <algorithm>
#include <memory>

#include "engine/FieldList.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

class Image : public Graphic, public ContentLayoutElement {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view TypeName() const override { return kTypeName; }

  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };  // Tiled draws as Simple
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  // fillOrigin values by method: Horizontal Left 0, Right 1; Vertical Bottom 0, Top 1;
  // Radial90 BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3; Radial180 and Radial360
  // Bottom 0, Left 1 (Radial360: Right), Top 2, Right 3 (Radial360: Left).
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("sprite", &Image::sprite), Field("type", &Image::type), Field("fillMethod", &Image::fillMethod),
                Field("fillAmount", &Image::fillAmount, &Image::SetFillAmount), Field("fillOrigin", &Image::fillOrigin),
                Field("fillClockwise", &Image::fillClockwise), Field("preserveAspect", &Image::preserveAspect));
  }

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

  std::shared_ptr<Texture2D> mainTexture() const override { return sprite ? sprite->texture() : nullptr; }

  // Sprite pixels per canvas unit: the sprite's pixels per unit over its canvas's reference.
  float pixelsPerUnit() const;
  // The sprite's size in canvas units (sliced or tiled: its border); 0 without a sprite.
  float preferredSize(int axis) const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void AddSliced(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) const;
  void AddFilled(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) const;
  float fillAmount_ = 1;
};

}  // namespace engine
