#pragma once
// The UI raw image: a whole texture (or the part `uvRect` of it, in 0..1 UV units) over its rect;
// without a texture it draws its colour.
#include <memory>

#include "engine/FieldList.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  static constexpr std::string_view kTypeName = "RawImage";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() { return fields::List(fields::Field("texture", &RawImage::texture)); }

  std::shared_ptr<Texture2D> mainTexture() const override { return texture; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
