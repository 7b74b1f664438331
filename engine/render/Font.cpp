/*
 * Loads scalable fonts with FreeType and renders their glyphs on demand into one atlas texture per
 * font. GetGlyph looks in the cache first; on a miss it selects the size, renders the glyph, finds
 * room with Place and copies the coverage into the atlas. When the atlas is full, it and the cache
 * are emptied together and filling starts again, which makes earlier glyph positions void and
 * raises the atlas version.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // FreeType reads the face from here for as long as it lives
  // The face goes before the library that made it, and the bytes go last, since members are
  // destroyed after this body.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
// The values are in 1/64 pixel, so adding 32 rounds to nearest: 100 (1.56) gives 132 >> 6 = 2, and
// 95 (1.48) gives 1.
int Round26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
}  // namespace

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontLoadError("cannot read the font file '" + path + "'");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto slash = path.find_last_of('/');
  return FromMemory(std::move(bytes), path.substr(slash == std::string::npos ? 0 : slash + 1));
}

std::shared_ptr<Font> Font::FromMemory(std::string bytes, std::string name) {
  auto face = std::make_unique<Face>();
  // Stored in its final place before FreeType is given the pointer. If a later step throws, the
  // unique_ptr releases what was already opened.
  face->bytes = std::move(bytes);
  if (FT_Init_FreeType(&face->library) != 0) throw FontLoadError("FreeType could not start");
  if (FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                         static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0 ||
      !FT_IS_SCALABLE(face->face))
    throw FontLoadError("'" + name + "' is not a font FreeType can scale");
  return std::shared_ptr<Font>(new Font(std::move(face), std::move(name)));
}

std::shared_ptr<Font> Font::Default() {
  // Loaded on first use and then shared. If loading throws, the next call tries again.
  static std::shared_ptr<Font> font = FromFile(kDefaultFontPath);
  return font;
}

Font::Font(std::unique_ptr<Face> face, std::string name) : Object(std::move(name)), face_(std::move(face)) {
  atlas_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize, this->name() + " atlas");
  atlas_->filterMode = FilterMode::Point;
  ResetAtlas();
}

Font::~Font() = default;

void Font::ResetAtlas() {
  // White with zero alpha, so that drawing a glyph only has to write alpha.
  for (auto& p : atlas_->mutablePixels()) p = {255, 255, 255, 0};
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++atlasVersion_;
}

void Font::SelectSize(int size) {
  if (size == selectedSize_) return;
  FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(size));
  selectedSize_ = size;
}

Font::Metrics Font::GetMetrics(int size) {
  SelectSize(std::clamp(size, kMinSize, kMaxSize));
  const auto& m = face_->face->size->metrics;
  // FreeType's descender is normally negative, below the baseline; the sign is turned to give a
  // positive depth.
  return {Round26_6(m.ascender), -Round26_6(m.descender), Round26_6(m.height)};
}

// Shelf packing with a one-texel gap, so point samples never reach a neighbour.
bool Font::Place(int w, int h, int& x, int& y) {
  if (w + 1 > kAtlasSize || h + 1 > kAtlasSize) return false;
  // When the row is full, a new shelf starts above the tallest glyph of this one. A glyph 10 wide
  // and 12 high takes 11 columns and makes its shelf at least 13 high.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfY_ += shelfHeight_;
    shelfX_ = shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h + 1);
  return true;
}

// The reference is good until the next call (an atlas reset empties the cache).
const Font::Glyph& Font::GetGlyph(char32_t codepoint, int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  const auto key = std::make_pair(size, codepoint);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  SelectSize(size);
  Glyph g;
  // A code point the face lacks renders the face's missing-glyph box (glyph 0).
  if (FT_Load_Char(face_->face, codepoint, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bmp = slot->bitmap;
    g.advance = Round26_6(slot->advance.x);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.width = static_cast<int>(bmp.width);
    g.height = static_cast<int>(bmp.rows);
    if (g.width > 0 && g.height > 0 && bmp.pixel_mode == FT_PIXEL_MODE_GRAY) {
      int x = 0, y = 0;
      bool placed = Place(g.width, g.height, x, y);
      if (!placed) {
        // The rendered bitmap belongs to FreeType and g is a local, so both survive the reset and
        // only the placing is repeated.
        ResetAtlas();
        placed = Place(g.width, g.height, x, y);
      }
      if (!placed) {
        g.width = g.height = 0;  // larger than the atlas: drawn blank
        // Cached although blank, so that asking again does not empty the atlas again.
        return glyphs_.emplace(key, g).first->second;
      }
      g.atlasX = x;
      g.atlasY = y;
      auto pixels = atlas_->mutablePixels();
      for (int row = 0; row < g.height; ++row) {  // bitmap rows from its top
        const unsigned char* src = bmp.buffer + static_cast<ptrdiff_t>(row) * bmp.pitch;
        // Placement counts rows from the bottom, but the pixel array starts at the top. For y = 0
        // and height 10, bitmap row 0 lands 9 rows above the bottom and row 9 in the last row of
        // the array.
        const int atlasRowFromBottom = y + g.height - 1 - row;
        Color32* dst = &pixels[static_cast<size_t>(kAtlasSize - 1 - atlasRowFromBottom) * kAtlasSize + x];
        for (int col = 0; col < g.width; ++col) dst[col].a = src[col];
      }
    } else {
      // Nothing to copy, as for a space, but the advance is kept so that text still moves on.
      g.width = g.height = 0;
    }
  }
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
