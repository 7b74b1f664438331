// Text layout: line breaking as a table of cases (in a monospaced face, so widths are whole
// characters), the nine anchors, UTF-8 decoding, and the glyph cache and atlas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/VertexHelper.h"

using namespace engine;

namespace {

// The tests that use Mono() lay out and measure at this one size, so the extents computed from
// CharWidth and GetMetrics match what the generator sees.
constexpr int kSize = 20;

// Loaded on the first call and kept for the rest of the run. The reference is to a shared static,
// so glyphs cached by one test are still there in the next.
const std::shared_ptr<Font>& Mono() {
  static const auto font = Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  return font;
}

// In a monospaced face the advance of M serves for every character, which lets a width be given as
// a count of characters.
int CharWidth() { return Mono()->GetGlyph(U'M', kSize).advance; }

// The visible lines as UTF-8, trailing spaces left out.
std::vector<std::string> VisibleLines(const TextGenerator& gen, std::string_view text) {
  // startCharIdx and charCount count code points, not bytes, so the text is decoded first, with
  // the generator's own decoder. Cutting the UTF-8 string directly would go wrong from the first
  // non-ASCII character on.
  const std::u32string cps = TextGenerator::DecodeUtf8(text);
  std::vector<std::string> out;
  for (int i = 0; i < gen.visibleLineCount(); ++i) {
    const auto& line = gen.lines()[static_cast<size_t>(i)];
    std::u32string part = cps.substr(static_cast<size_t>(line.startCharIdx), static_cast<size_t>(line.charCount));
    while (!part.empty() && part.back() == U' ') part.pop_back();
    std::string utf8;
    // Encodes back to UTF-8 by hand, in one to three bytes, which covers code points up to U+FFFF
    // and so all the text in the table. For example the euro sign, U+20AC, gives 0xE0 | 2, 0x80 |
    // 2 and 0x80 | 0x2C: the bytes E2 82 AC.
    for (char32_t c : part) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    out.push_back(utf8);
  }
  return out;
}

// One row of the table. The box is given in characters and lines rather than pixels, so the rows
// do not depend on the font's metrics; the test scales both.
struct BreakCase {
  const char* name;
  const char* text;
  float widthChars, heightLines;
  HorizontalWrapMode wrap;
  VerticalWrapMode vertical;
  std::vector<std::string> lines;
};

class LineBreaking : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, BreaksAndTruncatesAsTheModesSay) {
  const auto& c = GetParam();
  TextGenerationSettings s;
  s.font = Mono();
  s.fontSize = kSize;
  s.horizontalOverflow = c.wrap;
  s.verticalOverflow = c.vertical;
  // Converts the row's box to pixels. A height of 2.5 lines leaves room for two whole lines, so
  // under Truncate the third is dropped; 0.5 leaves room for none.
  s.generationExtents = {c.widthChars * CharWidth(), c.heightLines * Mono()->GetMetrics(kSize).lineHeight};
  TextGenerator gen;
  gen.Populate(c.text, s);
  EXPECT_EQ(VisibleLines(gen, c.text), c.lines);
}

// "Spin to" is exactly seven characters, so it fits a width of 7 and the space after it does not
// push it over. A word longer than the line is cut between characters: Jackpot at width 3 gives 3
// + 3 + 1. Two line feeds in a row keep an empty line between them, and leading spaces stay. The
// last argument names the tests, so a row's name has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    TextGenerator, LineBreaking,
    testing::Values(
        BreakCase{"fits", "Spin to win", 20, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"Spin to win"}},
        BreakCase{"exactFit", "Spin to win", 7, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"Spin to", "win"}},
        BreakCase{"everySpace", "Spin to win", 4, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"Spin", "to", "win"}},
        BreakCase{"longWord", "Jackpot", 3, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"Jac", "kpo", "t"}},
        BreakCase{"lineFeeds", "a\nb\n\nc", 20, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"a", "b", "", "c"}},
        BreakCase{"overflow", "Spin to win", 4, 5, HorizontalWrapMode::Overflow, VerticalWrapMode::Truncate, {"Spin to win"}},
        BreakCase{"truncate", "one two three", 5, 2.5f, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"one", "two"}},
        BreakCase{"noRoom", "one", 5, 0.5f, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {}},
        BreakCase{"verticalOverflow", "one two three", 5, 1, HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, {"one", "two", "three"}},
        BreakCase{"leadingSpaces", "  ab", 20, 1, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"  ab"}},
        BreakCase{"utf8", "Ää€", 2, 5, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {"Ää", "€"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same two-line block through all nine anchors and measures how far its edges or centre
// miss those of the rect.
TEST(TextGenerator, EachAnchorPlacesTheBlockAtItsEdgeOrCentre) {
  const float w = 200, h = 100;  // pivot at the centre: x -100..100, y -50..50
  const auto m = Mono()->GetMetrics(kSize);
  for (int a = 0; a < 9; ++a) {
    TextGenerationSettings s;
    s.font = Mono();
    s.fontSize = kSize;
    // The cast relies on the enum running row by row from the upper left. For example 5 gives
    // column 5 % 3 = 2 and row 5 / 3 = 1, the middle right.
    s.textAnchor = static_cast<TextAnchor>(a);
    s.generationExtents = {w, h};
    TextGenerator gen;
    gen.Populate("Spin\nwin", s);
    ASSERT_EQ(gen.visibleLineCount(), 2);
    const auto& first = gen.lines()[0];
    const auto& last = gen.lines()[1];
    const int column = a % 3, row = a / 3;
    // How far the line's left, centre or right misses the rect's; centres may round by half a pixel.
    const float right = first.left + first.width;
    const float missX = column == 0 ? first.left + 100 : column == 1 ? (first.left + right) / 2 : right - 100;
    EXPECT_NEAR(missX, 0, column == 1 ? 0.5f : 0) << a;
    // y grows upwards: the block's top is the first baseline plus the ascent, and its bottom is
    // the top of the last line less one line height.
    const float top = first.baseline + m.ascent, bottom = last.baseline + m.ascent - m.lineHeight;
    const float missY = row == 0 ? top - 50 : row == 1 ? (top + bottom) / 2 : bottom + 50;
    EXPECT_NEAR(missY, 0, row == 1 ? 0.5f : 0) << a;
    // "Spin" and "win" give 4 + 3 quads; the line feed gives none.
    EXPECT_EQ(gen.quads().size(), 7u) << a;  // one quad a visible glyph
  }
}

TEST(TextGenerator, LineSpacingScalesTheStepBetweenBaselines) {
  TextGenerationSettings s;
  s.font = Mono();
  s.fontSize = kSize;
  s.lineSpacing = 2;
  // Keeps both lines whatever the extents, which this test leaves at their default.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator gen;
  gen.Populate("a\nb", s);
  ASSERT_EQ(gen.lines().size(), 2u);
  // The tolerance of one pixel leaves room for baselines rounded to whole pixels.
  EXPECT_NEAR(gen.lines()[0].baseline - gen.lines()[1].baseline, 2.0f * Mono()->GetMetrics(kSize).lineHeight, 1);
}

TEST(TextGenerator, DecodesUtf8AndReplacesMalformedBytes) {
  struct Case {
    std::string bytes;
    std::u32string want;
  };
  // A rejected sequence gives one replacement character as a whole, not one for each byte: the
  // three bytes of the surrogate become a single U+FFFD. The literals before a "b" are split
  // because a hex escape takes in every hex digit that follows, and b is one.
  for (const Case& c : {Case{"ab", U"ab"}, Case{"\xC3\x84\xE2\x82\xAC\xF0\x9F\x8E\xB0", U"Ä€🎰"},
                        Case{"a\xFF" "b", U"a\uFFFDb"},                 // not a lead byte
                        Case{"\xC3" "b", U"\uFFFDb"},                   // cut short: the next byte is kept
                        Case{"\xC0\x80", U"\uFFFD"},                    // overlong
                        Case{"\xED\xA0\x80", U"\uFFFD"},                // a surrogate
                        Case{"\xE2\x82", U"\uFFFD"}})                   // cut at the end
    EXPECT_EQ(TextGenerator::DecodeUtf8(c.bytes), c.want);
}

TEST(TextGenerator, GlyphsAreCachedPerSizeAndCodePoint) {
  auto font = Font::FromFile(kDefaultFontPath);
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 18;
  TextGenerator gen;
  gen.Populate("abba", s);
  // Only the change in this count matters. The same letters in another order add nothing, while a
  // new size adds entries even for letters already cached at the old one.
  const size_t afterFirst = font->cachedGlyphCount();
  gen.Populate("baab", s);
  EXPECT_EQ(font->cachedGlyphCount(), afterFirst);
  s.fontSize = 19;
  gen.Populate("ab", s);
  EXPECT_GT(font->cachedGlyphCount(), afterFirst);
}

TEST(TextGenerator, AFullAtlasIsRefilledAndTheLayoutPointsIntoTheNewOne) {
  auto font = Font::FromFile(kDefaultFontPath);
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 300;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  std::string many;
  for (char c = 'A'; c <= 'Z'; ++c) many += c;
  TextGenerator gen;
  // Running out of room partway through has to start a new atlas and raise its version, which
  // makes texture coordinates handed out earlier stale.
  gen.Populate(many, s);  // far more than one atlas holds at this size
  gen.Populate("WIN", s);
  EXPECT_GT(font->atlasVersion(), 1);
  // The generator records the version its quads were laid out against; equal versions mean that
  // the coordinates below refer to the current atlas.
  EXPECT_EQ(gen.atlasVersion(), font->atlasVersion());
  // Every quad's texels hold some coverage.
  ASSERT_EQ(gen.quads().size(), 3u);
  const auto& atlas = font->atlas();
  for (const auto& q : gen.quads()) {
    // Scales the texture coordinates back to texels. The size comes from the quad's corners, as
    // one unit of the quad is one texel here.
    const int x = static_cast<int>(q.uMin * Font::kAtlasSize), y = static_cast<int>(q.vMin * Font::kAtlasSize);
    const int w = static_cast<int>(q.xMax - q.xMin), h = static_cast<int>(q.yMax - q.yMin);
    int covered = 0;
    // v counts from the bottom and GetPixel's rows from the top, hence the flip: row 0 in v is row
    // kAtlasSize - 1. Without it the count would look at another part of the atlas.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) covered += atlas.GetPixel(x + i, Font::kAtlasSize - 1 - (y + j)).a > 0;
    EXPECT_GT(covered, w * h / 10) << static_cast<char>(q.codepoint);
  }
  VertexHelper vh;
  gen.FillVertices(vh, {255, 255, 255, 255});
  // Three quads of four vertices make 12, and two triangles for each quad make 3 * 6 = 18 indices.
  EXPECT_EQ(vh.currentVertCount(), 12);
  EXPECT_EQ(vh.currentIndexCount(), 18);
}

// A missing file, bytes that do not parse and empty input end in the same exception type, so a
// caller needs one handler for the three.
TEST(Font, UnreadableFilesAndBytesThatAreNoFontAreClearErrors) {
  EXPECT_THROW(Font::FromFile("/no/such/font.ttf"), FontLoadError);
  EXPECT_THROW(Font::FromMemory("not a font at all", "junk"), FontLoadError);
  EXPECT_THROW(Font::FromMemory("", "empty"), FontLoadError);
}

}  // namespace
