#pragma once
// A font asset: a TrueType (or other FreeType-readable) face whose glyphs are rasterised on
// demand, one per (size, code point), into the font's atlas texture (white, alpha = coverage,
// point-sampled so a glyph drawn at whole pixels comes out texel for texel). When the atlas is
// full it is emptied and refilled by later requests; `atlasVersion` then changes, so a mesh built
// before must be rebuilt (the canvas pass builds each text right before drawing it).
// No shaping and no kerning: one glyph per code point, as the engine draws text.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/assets/Texture2D.h"

namespace engine {

// The engine's built-in font: DejaVu Sans from Debian's fonts-dejavu-core.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font file that cannot be read, or bytes FreeType does not take as a font.
class FontLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Font : public Object {
 public:
  static constexpr std::string_view kTypeName = "Font";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr int kMinSize = 1, kMaxSize = 512;  // sizes outside are clamped
  static constexpr int kAtlasSize = 1024;

  // Throw FontLoadError.
  static std::shared_ptr<Font> FromFile(const std::string& path);
  static std::shared_ptr<Font> FromMemory(std::string bytes, std::string name);
  // The built-in font, loaded once (throws FontLoadError when the package is missing).
  static std::shared_ptr<Font> Default();
  ~Font() override;

  struct Glyph {
    int width = 0, height = 0;        // bitmap size in pixels (0 for blank glyphs such as space)
    int bearingX = 0, bearingY = 0;   // bitmap left and top relative to the pen on the baseline
    int advance = 0;                  // pen step in whole pixels
    int atlasX = 0, atlasY = 0;       // bitmap's bottom-left texel in the atlas (from the bottom)
  };
  struct Metrics {
    int ascent = 0, descent = 0, lineHeight = 0;  // pixels; descent is positive below the baseline
  };
  const Glyph& GetGlyph(char32_t codepoint, int size);
  Metrics GetMetrics(int size);
  const Texture2D& atlas() const { return *atlas_; }
  const std::shared_ptr<Texture2D>& atlasTexture() const { return atlas_; }
  int atlasVersion() const { return atlasVersion_; }
  size_t cachedGlyphCount() const { return glyphs_.size(); }

 private:
  struct Face;
  Font(std::unique_ptr<Face> face, std::string name);
  void SelectSize(int size);
  bool Place(int w, int h, int& x, int& y);
  void ResetAtlas();

  std::unique_ptr<Face> face_;
  std::shared_ptr<Texture2D> atlas_;
  int atlasVersion_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // packing cursor, rows from the atlas bottom
  int selectedSize_ = 0;
  std::map<std::pair<int, char32_t>, Glyph> glyphs_;
};

}  // namespace engine
