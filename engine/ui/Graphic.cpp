/*
 * Builds a graphic's mesh from its rect and colour. PopulateMesh drives it: the virtual
 * OnPopulateMesh supplies the geometry, then the mesh effects rewrite it in place.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color32 ToColor32(const Color& c) {
  auto ch = [](float v) {
    if (!(v > 0)) return uint8_t{0};  // negative and NaN
    return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rect Graphic::localRect() const {
  auto rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = localRect();
  const Color32 c = ToColor32(color);
  // Corners run bottom-left, top-left, top-right, bottom-right; Image's quads keep the same order.
  const UIVertex quad[4] = {{{r.x, r.y, 0}, c, {0, 0}},
                            {{r.x, r.y + r.height, 0}, c, {0, 1}},
                            {{r.x + r.width, r.y + r.height, 0}, c, {1, 1}},
                            {{r.x + r.width, r.y, 0}, c, {1, 0}}};
  vh.AddUIVertexQuad(std::span<const UIVertex, 4>(quad, 4));
}

void Graphic::PopulateMesh(VertexHelper& vh) {
  // Clearing first keeps a reused helper from carrying over the previous mesh.
  vh.Clear();
  OnPopulateMesh(vh);
  auto go = gameObject();
  // Without an object there are no effects to look up, so the mesh stays as built.
  if (!go) return;
  for (const auto& effect : go->GetComponents<BaseMeshEffect>())
    if (effect->enabled()) effect->ModifyMesh(vh);
}

}  // namespace engine
