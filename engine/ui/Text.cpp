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

float Text::preferredSize(int axis) const {
  axis &= 1;
  TextGenerationSettings s = GetGenerationSettings();
  s.generationExtents = {axis == 0 ? 0 : s.generationExtents.x, 0};
  const Font* f = (font ? font : Font::Default()).get();
  Measured& m = measured_[axis];
  const bool same = m.size >= 0 && m.text == text && m.font == f && m.fontSize == fontSize &&
                    m.lineSpacing == lineSpacing && m.width == s.generationExtents.x && m.wrap == horizontalOverflow;
  if (!same) {
    const float size = axis == 0 ? layoutGenerator_.GetPreferredWidth(text, s) : layoutGenerator_.GetPreferredHeight(text, s);
    m = Measured{text, f, fontSize, lineSpacing, s.generationExtents.x, horizontalOverflow, size};
  }
  return m.size;
}

std::shared_ptr<Texture2D> Text::mainTexture() const { return (font ? font : Font::Default())->atlasTexture(); }

void Text::OnPopulateMesh(VertexHelper& vh) {
  const TextGenerationSettings s = GetGenerationSettings();
  generator_.Populate(text, s);
  generator_.FillVertices(vh, s.color);
}

}  // namespace engine
