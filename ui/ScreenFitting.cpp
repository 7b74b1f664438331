#include "ui/ScreenFitting.h"

#include "engine/ui/Image.h"

namespace ui::fitting {

// The engine stand-in has no RawImage yet: once it does, its texture comes first here.
std::shared_ptr<engine::Texture2D> ShownTexture(const engine::GameObject& go) {
  if (auto image = go.GetComponent<engine::Image>(); image && image->sprite) return image->sprite->texture();
  return nullptr;
}

}  // namespace ui::fitting
