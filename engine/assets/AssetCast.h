#pragma once
// An asset as the type a caller asks for: the asset itself when it has that type; a texture asked
// for as a sprite becomes a sprite of the whole picture; a sprite asked for as a texture gives
// its texture. Null otherwise.
#include <memory>
#include <type_traits>

#include "engine/Object.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"

namespace engine {

inline std::shared_ptr<Sprite> WholeSprite(const std::shared_ptr<Texture2D>& texture) {
  return Sprite::Create(texture, Rect{0, 0, float(texture->width()), float(texture->height())}, Vector2{0.5f, 0.5f});
}

template <class T>
std::shared_ptr<T> AssetAs(const std::shared_ptr<Object>& asset) {
  if (auto t = std::dynamic_pointer_cast<T>(asset)) return t;
  if constexpr (std::is_same_v<T, Texture2D>) {
    if (auto sprite = std::dynamic_pointer_cast<Sprite>(asset)) return sprite->texture();
  }
  if constexpr (std::is_same_v<T, Sprite>) {
    if (auto texture = std::dynamic_pointer_cast<Texture2D>(asset)) return WholeSprite(texture);
  }
  return nullptr;
}

}  // namespace engine
