// The engine's picture decoder on files as paint programs, servers and cut downloads give them:
// stored samples at every PNG depth and colour type, and damaged files refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "tests/engine/PngFiles.h"

using engine::Color32;
using engine::Texture2D;
using reelhost::test::PngSpec;
using reelhost::test::WritePng;

namespace {

// Most significant byte first: 00 00 01 02 gives 258. The cast to uint8_t matters because a signed
// char above 0x7F would be sign-extended and overwrite the higher bytes. Four bytes must exist
// from `at` on.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Overwrites four bytes that are already there and never grows the string, so callers reserve the
// room first.
void PutBigEndian32(std::string& bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A whole PNG chunk (length, type, data, CRC); with `goodCrc` false the CRC is off by one.
std::string Chunk(const std::string& type, const std::string& data, bool goodCrc = true) {
  std::string chunk(4, '\0');
  // The length field counts the data alone, without the type or the CRC.
  PutBigEndian32(chunk, 0, static_cast<uint32_t>(data.size()));
  chunk += type + data;
  // The CRC covers type and data but not the length, hence the start at byte 4.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
  chunk += std::string(4, '\0');
  PutBigEndian32(chunk, chunk.size() - 4, static_cast<uint32_t>(crc) + (goodCrc ? 0 : 1));
  return chunk;
}

// Where the chunk of this type starts (its length field); npos when there is none.
size_t FindChunk(const std::string& png, const std::string& type) {
  // Starts behind the 8-byte signature. A step is the data length plus 12 bytes for the length,
  // type and CRC fields, and the loop condition keeps both the length and the type readable.
  for (size_t at = 8; at + 8 <= png.size(); at += 12 + BigEndian32(png, at))
    if (png.compare(at + 4, 4, type) == 0) return at;
  return std::string::npos;
}

// A picture that does not compress away: every pixel different.
std::unique_ptr<Texture2D> Noise(int w, int h) {
  auto t = std::make_unique<Texture2D>(w, h);
  // A fixed seed gives the same picture on every run. The state wraps modulo 2^32, and the
  // channels come from its upper bytes because the low bits of such a generator repeat quickly.
  uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1103515245u + 12345u;
      t->SetPixel(x, y, {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8), 255});
    }
  return t;
}

std::string NoisePng() {
  PngSpec spec;
  spec.width = spec.height = 32;
  const auto noise = Noise(32, 32);
  // Alpha is left out, which makes three samples per pixel and 3072 in all.
  for (const Color32& p : noise->pixels()) spec.samples.insert(spec.samples.end(), {p.r, p.g, p.b});
  return WritePng(spec);
}

std::string NoiseJpeg() { return Noise(64, 64)->EncodeToJPG(90); }

// The end of a JPEG's headers: the byte after its start-of-scan segment.
size_t ScanStart(const std::string& jpeg) {
  size_t sos = jpeg.find("\xFF\xDA");
  // The segment's two-byte length counts itself but not the marker, so a length of 12 puts the
  // scan 14 bytes after the marker's start.
  return sos + 2 + (static_cast<uint8_t>(jpeg[sos + 2]) << 8 | static_cast<uint8_t>(jpeg[sos + 3]));
}

struct DamagedCase {
  // Also becomes the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  std::string bytes;
};

// GoogleTest finds this overload by argument type and prints the name instead of dumping the
// file's bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedPictures : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPictures, AreRefusedAndLeaveTheTextureAlone) {
  // None of the damaged files is 3 x 3, so a texture resized before the failure was noticed would
  // be caught, and the marked pixel catches overwritten contents.
  Texture2D keep(3, 3);
  keep.SetPixel(1, 1, {1, 2, 3, 4});
  EXPECT_FALSE(keep.LoadImage(GetParam().bytes));
  EXPECT_EQ(keep.width(), 3);
  EXPECT_EQ(keep.height(), 3);
  EXPECT_EQ(keep.GetPixel(1, 1), (Color32{1, 2, 3, 4}));
}

// Each case derives from one intact JPEG or PNG, so the damage named is the only reason for a
// refusal.
std::vector<DamagedCase> DamagedFiles() {
  std::vector<DamagedCase> cases;
  const std::string jpeg = NoiseJpeg();
  const size_t scan = ScanStart(jpeg);
  cases.push_back({"JpegCutInsideItsScan", jpeg.substr(0, scan + (jpeg.size() - scan) / 2)});
  // The end marker is the last two bytes; all of the scan data is still present.
  cases.push_back({"JpegWithoutItsEndMarker", jpeg.substr(0, jpeg.size() - 2)});
  std::string marker = jpeg;
  marker.insert(scan + (jpeg.size() - scan) / 2, "\xFF\xD5");  // a restart marker no restart interval asks for
  cases.push_back({"JpegWithAMarkerInsideItsScan", marker});
  // 646 bytes whose header claims 4096 x 4096: libjpeg would make up all but a few rows.
  std::string claim = jpeg;
  // After the frame marker come two bytes of length and one of precision, so the height sits at
  // offset 5 and the width at 7. The bytes 10 00 read as 4096.
  size_t sof = claim.find("\xFF\xC0");
  for (size_t at : {sof + 5, sof + 7}) {
    claim[at] = '\x10';
    claim[at + 1] = '\x00';
  }
  claim.resize(646);
  // Some scan data must remain after the cut, or the case would only test missing headers. A throw
  // is used because ASSERT macros do not work in a function that returns a value.
  if (ScanStart(claim) >= claim.size()) throw std::logic_error("the headers alone are 646 bytes");
  cases.push_back({"Jpeg646BytesClaiming4096x4096", claim});

  const std::string png = NoisePng();
  const size_t idat = FindChunk(png, "IDAT"), iend = FindChunk(png, "IEND");
  // The 8 skips the chunk's length and type; half of its data follows.
  cases.push_back({"PngCutInsideItsImageData", png.substr(0, idat + 8 + BigEndian32(png, idat) / 2)});
  cases.push_back({"PngCutBeforeItsEnd", png.substr(0, iend)});
  // The deflate stream's check value is the image data's last 4 bytes; the chunk's CRC is made
  // good again, so only the data check tells.
  const uint32_t idatLength = BigEndian32(png, idat);
  // Relies on the writer having put all the image data into one IDAT chunk; otherwise these last
  // bytes would not be the check value.
  std::string data = png.substr(idat + 8, idatLength);
  // XOR with a nonzero value is certain to change the byte.
  data[data.size() - 1] = static_cast<char>(data[data.size() - 1] ^ 0x5A);
  cases.push_back({"PngWhoseImageDataFailsItsCheck",
                   png.substr(0, idat) + Chunk("IDAT", data) + png.substr(idat + 12 + idatLength)});
  // The same with the check value in an IDAT chunk of its own: every row reads before libpng
  // meets it (and only warns).
  cases.push_back({"PngWhoseImageDataFailsItsCheckAfterTheLastRow",
                   png.substr(0, idat) + Chunk("IDAT", data.substr(0, data.size() - 4)) +
                       Chunk("IDAT", data.substr(data.size() - 4)) + png.substr(idat + 12 + idatLength)});
  std::string badCrc = png;
  // One flipped bit in the middle of the data, with the chunk's CRC left as it was.
  badCrc[idat + 8 + idatLength / 2] ^= 0x01;  // the stored CRC no longer matches
  cases.push_back({"PngWithADamagedImageChunk", badCrc});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPictures, ::testing::ValuesIn(DamagedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage outside the pixels leaves the picture whole.
TEST(ImageDecode, DamageOutsideThePixelsKeepsThePicture) {
  const std::string png = NoisePng();
  // The signature takes 8 bytes and the IHDR chunk 25: 12 of framing around 13 of data.
  const size_t afterHeader = 8 + 25;
  // The explicit length of 7 keeps the NUL between keyword and text; without it the string would
  // end after "Title". The false gives this chunk a wrong CRC.
  const std::string badText = png.substr(0, afterHeader) + Chunk("tEXt", std::string("Title\0x", 7), false) +
                              png.substr(afterHeader);
  const std::string jpeg = NoiseJpeg();
  for (const std::string& bytes : {badText, png + "trailing bytes", jpeg + "trailing bytes"}) {
    Texture2D t(1, 1);
    ASSERT_TRUE(t.LoadImage(bytes));
    // The texture began as 1 x 1, so a larger width shows that the picture was really taken over.
    EXPECT_GT(t.width(), 1);
  }
}

// ---- stored samples

struct SampleCase {
  const char* name;
  PngSpec spec;
  std::vector<Color32> expected;  // rows from the top
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class StoredSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(StoredSamples, DecodeToTheFilesSamplesScaledToEightBits) {
  const SampleCase& c = GetParam();
  Texture2D t(1, 1);
  ASSERT_TRUE(t.LoadImage(WritePng(c.spec)));
  ASSERT_EQ(t.width(), c.spec.width);
  ASSERT_EQ(t.height(), c.spec.height);
  std::vector<Color32> got(t.pixels().begin(), t.pixels().end());
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], c.expected[i]) << "pixel " << i << ": " << int(got[i].r) << "," << int(got[i].g) << ","
                                     << int(got[i].b) << "," << int(got[i].a);
}

// Gamma, sRGB, transparency, palette and interlacing stay at their defaults; cases that need them
// set them on the result.
PngSpec Spec(int w, int h, int depth, int colour, std::vector<uint16_t> samples) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.depth = depth;
  s.colour = colour;
  s.samples = std::move(samples);
  return s;
}

// A 16-bit sample that an 8-bit value v was stored as.
constexpr uint16_t Wide(uint8_t v) { return static_cast<uint16_t>(v * 257); }

std::vector<SampleCase> SampleFiles() {
  std::vector<SampleCase> cases;
  // Sixteen-bit samples are divided by 257 and rounded: Wide(9) is 2313 and returns as 9, while
  // 200 gives 0.78 and so 1. Keeping just the high byte would turn that 200 into 0.
  cases.push_back({"Grey16", Spec(3, 2, 16, PNG_COLOR_TYPE_GRAY, {Wide(9), Wide(17), 0, 65535, 32768, 200}),
                   {{9, 9, 9, 255}, {17, 17, 17, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255},
                    {1, 1, 1, 255}}});
  cases.push_back({"GreyAlpha16", Spec(2, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {Wide(9), Wide(128), Wide(17), 65535}),
                   {{9, 9, 9, 128}, {17, 17, 17, 255}}});
  cases.push_back({"Rgb16",
                   Spec(2, 1, 16, PNG_COLOR_TYPE_RGB, {Wide(9), Wide(17), Wide(200), 0, 32768, 65535}),
                   {{9, 17, 200, 255}, {0, 128, 255, 255}}});
  // The second pixel is fully transparent yet keeps its red of 255, so colours are not multiplied
  // by alpha.
  cases.push_back({"RgbAlpha16",
                   Spec(1, 2, 16, PNG_COLOR_TYPE_RGB_ALPHA, {Wide(9), Wide(17), Wide(33), Wide(64), 65535, 0, 0, 0}),
                   {{9, 17, 33, 64}, {255, 0, 0, 0}}});
  SampleCase linear{"Rgb16DeclaringLinearGamma", Spec(1, 1, 16, PNG_COLOR_TYPE_RGB, {Wide(9), Wide(17), Wide(74)}),
                    {{9, 17, 74, 255}}};
  // A declared gamma must not alter the samples; the expected values are the stored ones.
  linear.spec.gamma = 1.0;
  cases.push_back(linear);
  SampleCase srgb{"Rgb8DeclaringSrgb", Spec(1, 1, 8, PNG_COLOR_TYPE_RGB, {9, 17, 74}), {{9, 17, 74, 255}}};
  srgb.spec.srgb = true;
  cases.push_back(srgb);
  SampleCase gamma8{"Rgb8DeclaringLinearGamma", Spec(1, 1, 8, PNG_COLOR_TYPE_RGB, {9, 17, 74}), {{9, 17, 74, 255}}};
  gamma8.spec.gamma = 1.0;
  cases.push_back(gamma8);
  // The second pixel equals the transparent colour, so its alpha is 0, but its colour is still
  // scaled: 1000, 2000 and 3000 become 4, 8 and 12.
  SampleCase keyed{"Rgb16WithATransparentColour",
                   Spec(2, 1, 16, PNG_COLOR_TYPE_RGB, {Wide(9), Wide(17), Wide(33), 1000, 2000, 3000}),
                   {{9, 17, 33, 255}, {4, 8, 12, 0}}};
  keyed.spec.transparent = png_color_16{0, 1000, 2000, 3000, 0};
  cases.push_back(keyed);
  // These samples are palette indexes, not brightness values.
  SampleCase palette{"Palette2BitWithAlpha", Spec(3, 1, 2, PNG_COLOR_TYPE_PALETTE, {0, 1, 2}),
                     {{9, 17, 33, 0}, {200, 100, 50, 128}, {1, 2, 3, 255}}};
  palette.spec.palette = {{9, 17, 33}, {200, 100, 50}, {1, 2, 3}};
  // Two alphas for three colours: the entry without one comes out opaque.
  palette.spec.paletteAlpha = {0, 128};
  cases.push_back(palette);
  cases.push_back({"Grey1Bit", Spec(3, 1, 1, PNG_COLOR_TYPE_GRAY, {1, 0, 1}),
                   {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}});
  // Four-bit samples scale by 17, so 9 gives 153 and 15 gives 255.
  cases.push_back({"Grey4Bit", Spec(2, 1, 4, PNG_COLOR_TYPE_GRAY, {9, 15}), {{153, 153, 153, 255}, {255, 255, 255, 255}}});
  cases.push_back({"GreyAlpha8", Spec(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {9, 17}), {{9, 9, 9, 17}}});
  SampleCase interlaced{"Rgb8Interlaced", Spec(3, 3, 8, PNG_COLOR_TYPE_RGB, {}), {}};
  // All nine pixels differ, so one put in the wrong place by the interlacing passes is noticed.
  // The largest value is 255 and the products stop at 136, so nothing wraps in eight bits.
  for (uint16_t i = 0; i < 9; ++i) {
    interlaced.spec.samples.insert(interlaced.spec.samples.end(), {uint16_t(i * 9), uint16_t(i * 17), uint16_t(255 - i)});
    interlaced.expected.push_back({uint8_t(i * 9), uint8_t(i * 17), uint8_t(255 - i), 255});
  }
  interlaced.spec.interlaced = true;
  cases.push_back(interlaced);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, StoredSamples, ::testing::ValuesIn(SampleFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
