#pragma once
// Shared lookups of the screen-fitting components: the nearest component of a type on an
// object or its parents, and the texture a UI object shows.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/Texture2D.h"

namespace ui::fitting {

// The first T on the object or, failing that, on the nearest parent that has one.
template <class T>
engine::Ref<T> InSelfOrParents(const engine::Component& from) {
  for (auto t = from.transform(); t; t = t->parent())
    if (auto go = t->gameObject())
      if (auto c = go->GetComponent<T>()) return c;
  return {};
}

// The texture a UI object shows: its raw image's texture when it has one, else its graphic's
// main texture (an image's sprite's texture). Null when it shows none.
std::shared_ptr<engine::Texture2D> ShownTexture(const engine::GameObject& go);

}  // namespace ui::fitting
