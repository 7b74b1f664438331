/*
 * The texture lookup tries the more specific component first.
 */
#include "ui/fitting/ScreenFitting.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"

namespace ui::fitting {

std::shared_ptr<engine::Texture2D> ShownTexture(const engine::GameObject& go) {
  // A raw image settles the answer even when its texture is null; the graphic is not asked then.
  if (auto raw = go.GetComponent<engine::RawImage>()) return raw->texture;
  if (auto graphic = go.GetComponent<engine::Graphic>()) return graphic->mainTexture();
  return nullptr;
}

}  // namespace ui::fitting
