#pragma once
// Lays out a UTF-8 text in a rectangle, the way the engine's UI text does: one glyph per code
// point (no shaping, no kerning; scripts shape Arabic themselves), a font size, line spacing,
// the nine anchors, horizontal wrap or overflow, vertical truncate or overflow. The result is one
// quad per visible glyph in the rect's local space (y up, origin at the rect's pivot), placed on
// whole pixels so text draws crisply, with its texels in the font's atlas.
// Wrapping breaks after the last space that fits; a word wider than the rect breaks between
// characters. A line feed always starts a line. Truncate keeps only the lines that fit whole.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Font.h"

namespace engine {

class VertexHelper;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
  std::shared_ptr<Font> font;  // null: Font::Default()
  int fontSize = 14;
  float lineSpacing = 1;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Color32 color{255, 255, 255, 255};
  Vector2 generationExtents{100, 30};  // the rect's width and height
  Vector2 pivot{0.5f, 0.5f};
};

struct GlyphQuad {
  char32_t codepoint = 0;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // local space, y up
  float uMin = 0, vMin = 0, uMax = 0, vMax = 0;  // in the font's atlas
};

struct TextLine {
  int startCharIdx = 0;  // index of the line's first code point in the text
  int charCount = 0;     // code points on the line (trailing spaces included, the line feed not)
  int width = 0;         // pixels, trailing spaces left out
  float left = 0;        // local x where the line's pen starts
  float baseline = 0;    // local y of the line's baseline
};

class TextGenerator {
 public:
  void Populate(std::string_view text, const TextGenerationSettings& settings);

  const std::vector<GlyphQuad>& quads() const { return quads_; }
  // Every line the text breaks into (also those truncated away); visibleLineCount of them show.
  const std::vector<TextLine>& lines() const { return lines_; }
  int visibleLineCount() const { return visibleLines_; }
  // The font whose atlas the quads' UVs point into, and the atlas version they were made for.
  const std::shared_ptr<Font>& font() const { return font_; }
  int atlasVersion() const { return atlasVersion_; }

  // Appends every quad (corners bottom left, top left, top right, bottom right) in `color`.
  void FillVertices(VertexHelper& vh, Color32 color) const;

  // The size a rect needs to show the whole text (the engine's preferred sizes): the widest line
  // with nothing wrapped, and the height of every line when wrapped at the settings' width.
  // Both lay the text out in this generator. An empty text needs no room.
  float GetPreferredWidth(std::string_view text, TextGenerationSettings settings);
  float GetPreferredHeight(std::string_view text, TextGenerationSettings settings);

  // UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
  static std::u32string DecodeUtf8(std::string_view text);

 private:
  void Layout(const std::u32string& text, const TextGenerationSettings& settings);
  std::shared_ptr<Font> font_;
  int atlasVersion_ = 0;
  std::vector<GlyphQuad> quads_;
  std::vector<TextLine> lines_;
  int visibleLines_ = 0;
};

}  // namespace engine
