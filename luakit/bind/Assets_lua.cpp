// Pictures for scripts: Texture2D (width, height), Sprite (texture, pivot, pixelsPerUnit) and the
// UI Image component (sprite, read and written).
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterAssets(ScriptState& state) {
  using namespace engine;
  Class<Texture2D>(state, "Texture2D")
      .Base<Object>()
      .ReadOnly("width", &Texture2D::width)
      .ReadOnly("height", &Texture2D::height);
  Class<Sprite>(state, "Sprite")
      .Base<Object>()
      .ReadOnly("texture", &Sprite::texture)
      .ReadOnly("pivot", &Sprite::pivot)
      .ReadOnly("pixelsPerUnit", &Sprite::pixelsPerUnit);
  Class<Image>(state, "Image").Base<Behaviour>().Variable("sprite", &Image::sprite);
}

}  // namespace luakit::bind
