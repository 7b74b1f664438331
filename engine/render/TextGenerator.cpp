#include "engine/render/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/VertexHelper.h"

namespace engine {

std::u32string TextGenerator::DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? b0 : extra == 1 ? b0 & 0x1F : extra == 2 ? b0 & 0x0F : b0 & 0x07;
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) break;
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    }
    static constexpr char32_t kMinOf[] = {0, 0x80, 0x800, 0x10000};
    if (j != static_cast<size_t>(extra) + 1 || cp < kMinOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      i += j;  // resume at the first byte that did not continue the sequence
      continue;
    }
    out.push_back(cp);
    i += j;
  }
  return out;
}

void TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  font_ = settings.font ? settings.font : Font::Default();
  const std::u32string codepoints = DecodeUtf8(text);
  // A full atlas is emptied while glyphs are added; lay out again so every UV is current.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int before = font_->atlasVersion();
    Layout(codepoints, settings);
    if (font_->atlasVersion() == before) break;
  }
  atlasVersion_ = font_->atlasVersion();
}

void TextGenerator::Layout(const std::u32string& text, const TextGenerationSettings& s) {
  quads_.clear();
  lines_.clear();
  Font& font = *font_;
  const int size = s.fontSize;
  const float width = s.generationExtents.x, height = s.generationExtents.y;
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  auto advance = [&](char32_t c) { return font.GetGlyph(c, size).advance; };

  // 1. Break into lines: [start, end) ranges of code points.
  struct Range {
    int start, end;
  };
  std::vector<Range> ranges;
  int start = 0, lineWidth = 0, lastSpace = -1;  // lastSpace: index of the last space on the line
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const char32_t c = text[i];
    if (c == U'\n') {
      ranges.push_back({start, i});
      start = i + 1;
      lineWidth = 0;
      lastSpace = -1;
      continue;
    }
    const int adv = advance(c);
    if (wrap && c != U' ' && i > start && lineWidth + adv > width) {
      if (lastSpace >= start) {  // break at the space: it ends the line, the word moves down
        ranges.push_back({start, lastSpace + 1});
        start = lastSpace + 1;
        lineWidth = 0;
        for (int k = start; k < i; ++k) lineWidth += advance(text[k]);
      }
      if (i > start && lineWidth + adv > width) {  // still too wide: break inside the word
        ranges.push_back({start, i});
        start = i;
        lineWidth = 0;
      }
      lastSpace = -1;
    }
    if (c == U' ') lastSpace = i;
    lineWidth += adv;
  }
  ranges.push_back({start, n});

  // 2. Vertical placement of the block.
  const Font::Metrics m = font.GetMetrics(size);
  const float step = m.lineHeight * s.lineSpacing;
  int visible = static_cast<int>(ranges.size());
  if (s.verticalOverflow == VerticalWrapMode::Truncate && step > 0)
    visible = std::min(visible, static_cast<int>(std::floor(height / step + 1e-4f)));
  visibleLines_ = std::max(0, visible);
  const float blockHeight = visibleLines_ * step;
  const float rectLeft = -s.pivot.x * width, rectBottom = -s.pivot.y * height;
  const float rectTop = rectBottom + height;
  const int anchor = static_cast<int>(s.textAnchor);
  const int row = anchor / 3, column = anchor % 3;  // row 0 upper, 1 middle, 2 lower
  const float blockTop = row == 0 ? rectTop : row == 1 ? rectBottom + (height + blockHeight) / 2 : rectBottom + blockHeight;

  // 3. Each line: width, horizontal placement, glyph quads.
  const float texels = static_cast<float>(Font::kAtlasSize);
  for (int li = 0; li < static_cast<int>(ranges.size()); ++li) {
    const Range r = ranges[static_cast<size_t>(li)];
    int lw = 0, trimmed = 0;
    for (int k = r.start; k < r.end; ++k) {
      lw += advance(text[k]);
      if (text[k] != U' ') trimmed = lw;
    }
    const float baseline = std::round(blockTop - m.ascent - li * step);
    float penX = column == 0 ? rectLeft : column == 1 ? rectLeft + (width - trimmed) / 2 : rectLeft + width - trimmed;
    penX = std::round(penX);
    lines_.push_back({r.start, r.end - r.start, trimmed, penX, baseline});
    if (li >= visibleLines_) continue;
    for (int k = r.start; k < r.end; ++k) {
      const Font::Glyph g = font.GetGlyph(text[k], size);
      if (g.width > 0 && g.height > 0) {
        GlyphQuad q;
        q.codepoint = text[k];
        q.xMin = penX + g.bearingX;
        q.xMax = q.xMin + g.width;
        q.yMax = baseline + g.bearingY;
        q.yMin = q.yMax - g.height;
        q.uMin = g.atlasX / texels;
        q.uMax = (g.atlasX + g.width) / texels;
        q.vMin = g.atlasY / texels;
        q.vMax = (g.atlasY + g.height) / texels;
        quads_.push_back(q);
      }
      penX += g.advance;
    }
  }
}

float TextGenerator::GetPreferredWidth(std::string_view text, TextGenerationSettings settings) {
  if (text.empty()) return 0;
  settings.horizontalOverflow = HorizontalWrapMode::Overflow;
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  Populate(text, settings);
  int widest = 0;
  for (const TextLine& line : lines_) widest = std::max(widest, line.width);
  return static_cast<float>(widest);
}

float TextGenerator::GetPreferredHeight(std::string_view text, TextGenerationSettings settings) {
  if (text.empty()) return 0;
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  Populate(text, settings);
  // As many lines as Truncate shows in a rect of this height.
  return static_cast<float>(lines_.size()) * font_->GetMetrics(settings.fontSize).lineHeight * settings.lineSpacing;
}

void TextGenerator::FillVertices(VertexHelper& vh, Color32 color) const {
  for (const auto& q : quads_) {
    const UIVertex quad[4] = {{{q.xMin, q.yMin, 0}, color, {q.uMin, q.vMin}},
                              {{q.xMin, q.yMax, 0}, color, {q.uMin, q.vMax}},
                              {{q.xMax, q.yMax, 0}, color, {q.uMax, q.vMax}},
                              {{q.xMax, q.yMin, 0}, color, {q.uMax, q.vMin}}};
    vh.AddUIVertexQuad(std::span<const UIVertex, 4>(quad, 4));
  }
}

}  // namespace engine
