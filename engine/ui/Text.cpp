#include "engine/ui/Text.h"

namespace engine {

TextGenerationSettings Text::GetGenerationSettings() const {
  const Rect r = localRect();
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = fontSize;
  s.lineSpacing = lineSpacing;
  s.textAnchor = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.color = ToColor32(color);
  s.generationExtents = {r.width, r.height};
  s.pivot = {r.width != 0 ? -r.x / r.width : 0.5f, r.height != 0 ? -r.y / r.height : 0.5f};
  return s;
}

std::shared_ptr<Texture2D> Text::mainTexture() const { return (font ? font : Font::Default())->atlasTexture(); }

void Text::OnPopulateMesh(VertexHelper& vh) {
  const TextGenerationSettings s = GetGenerationSettings();
  generator_.Populate(text, s);
  generator_.FillVertices(vh, s.color);
}

}  // namespace engine
