#include "engine/ui/RawImage.h"

namespace engine {

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = localRect(), uv = uvRect;
  const Color32 c = ToColor32(color);
  const UIVertex quad[4] = {{{r.x, r.y, 0}, c, {uv.x, uv.y}},
                            {{r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height}},
                            {{r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height}},
                            {{r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y}}};
  vh.AddUIVertexQuad(std::span<const UIVertex, 4>(quad, 4));
}

}  // namespace engine
