// Texture2D's pixel access, ReadPixels from render textures and the screen, and the encoders.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/RenderTexture.h"

using namespace engine;

namespace {

// Gives neighbouring pixels different colours, so that swapped axes or a flipped row show up in a
// comparison. Red holds up to x = 12 and green up to y = 8 before a byte wraps; in the 7 x 5
// picture the last pixel is {120, 120, 7, 245}.
std::unique_ptr<Texture2D> Gradient(int w, int h, TextureFormat format = TextureFormat::RGBA32) {
  auto t = std::make_unique<Texture2D>(w, h, format, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 7, static_cast<uint8_t>(255 - x - y)});
  return t;
}

}  // namespace

TEST(TexturePixels, PngRoundTripKeepsEveryPixelAndAlpha) {
  const auto owned = Gradient(7, 5);
  const Texture2D& t = *owned;
  // The 1 x 1 size is a placeholder: LoadImage gives the texture the size of the decoded picture.
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(t.EncodeToPNG()));
  EXPECT_EQ(back.width(), 7);
  EXPECT_EQ(back.height(), 5);
  EXPECT_EQ(back.GetPixels32(), t.GetPixels32());
}

TEST(TexturePixels, Rgb24IsOpaqueAndEncodesWithoutAlpha) {
  const auto owned = Gradient(3, 2, TextureFormat::RGB24);
  const Texture2D& t = *owned;
  // Gradient wrote alphas below 255 everywhere but at (0, 0), so this shows that the format
  // overrides what SetPixel was given.
  for (auto p : t.pixels()) EXPECT_EQ(p.a, 255);
  const std::string png = t.EncodeToPNG();
  // Guards the read of byte 25 below. In a PNG the colour type comes after 8 bytes of signature, 8
  // of chunk length and type, 8 of width and height, and 1 of bit depth.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(static_cast<int>(png[25]), 2);  // IHDR colour type 2: RGB
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.GetPixels32(), t.GetPixels32());
}

TEST(TexturePixels, JpegDecodesToTheSameSizeAndRoughlyTheSameColours) {
  // Neither side is a multiple of JPEG's 8-pixel block, so padding left in the decoded picture
  // would show in its size.
  Texture2D t(33, 17);
  for (auto& p : t.mutablePixels()) p = {200, 60, 30, 255};
  for (int quality : {1, 75, 100}) {
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(t.EncodeToJPG(quality))) << quality;
    EXPECT_EQ(back.width(), 33);
    EXPECT_EQ(back.height(), 17);
    // At quality 1 the colour may drift too far to test, so there the size alone is checked.
    if (quality >= 75) {
      EXPECT_NEAR(back.GetPixel(16, 8).r, 200, 6);
    }
  }
}

TEST(TexturePixels, SetPixels32NeedsEveryPixel) {
  Texture2D t(2, 2);
  std::vector<Color32> three(3);
  EXPECT_THROW(t.SetPixels32(three), std::invalid_argument);
  std::vector<Color32> four(4, Color32{1, 2, 3, 4});
  t.SetPixels32(four);
  EXPECT_EQ(t.GetPixel(1, 1), (Color32{1, 2, 3, 4}));
}

TEST(TexturePixels, ReadPixelsCopiesFromTheActiveRenderTextureCountingFromTheBottom) {
  Player player;
  auto rt = std::make_shared<RenderTexture>(4, 3);
  // A view of the target's memory: writing through it changes the render texture itself.
  auto px = rt->target().pixels;
  // The render texture's bottom row (stored last) is blue, the rest red.
  for (size_t i = 0; i < px.size(); ++i) px[i] = i >= 8 ? Color32{0, 0, 255, 255} : Color32{255, 0, 0, 255};
  RenderTexture::SetActive(Ref<RenderTexture>(rt));
  Texture2D t(3, 3, TextureFormat::RGB24, false);
  // Both the source rect and the destination count rows from the bottom, while GetPixel counts
  // from the top. Source row 0 lands in row 1 from the bottom of the 3-high texture, which is y =
  // 1, and source row 1 lands in y = 0.
  t.ReadPixels({1, 0, 2, 2}, 1, 1);  // the lower two rows, x 1..2, to the texture's upper right
  EXPECT_EQ(t.GetPixel(1, 1), (Color32{0, 0, 255, 255}));  // row 1 from the top = row 1 from the bottom
  EXPECT_EQ(t.GetPixel(2, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(t.GetPixel(0, 2), (Color32{0, 0, 0, 255}));     // untouched
  // x 3 plus width 2 is 5, more than the source's 4. A rect that does not fit is refused, not
  // clipped.
  EXPECT_THROW(t.ReadPixels({3, 0, 2, 1}, 0, 0), ReadPixelsError);  // past the source's right edge
  EXPECT_THROW(t.ReadPixels({0, 0, 2, 2}, 2, 0), ReadPixelsError);  // past the texture's right edge
  EXPECT_THROW(t.ReadPixels({-1, 0, 1, 1}, 0, 0), ReadPixelsError);
  // The active render texture is global state, so it is cleared before rt goes and before another
  // test reads pixels.
  RenderTexture::SetActive(nullptr);
  EXPECT_FALSE(RenderTexture::active());
}

TEST(TexturePixels, ReadPixelsWithoutARenderTextureReadsTheScreen) {
  Player player;
  Screen::SetResolution(6, 4);
  Texture2D t(6, 4, TextureFormat::RGB24, false);
  // A colour other than black, so that the check below proves the pixel was overwritten.
  t.SetPixel(0, 0, {9, 9, 9, 255});
  t.ReadPixels({0, 0, 6, 4}, 0, 0);
  EXPECT_EQ(t.GetPixel(0, 0), (Color32{0, 0, 0, 255}));  // an empty screen is black
  EXPECT_THROW(t.ReadPixels({0, 0, 7, 4}, 0, 0), ReadPixelsError);
}

TEST(TexturePixels, RenderTextureRefusesSizesOutOfRange) {
  EXPECT_THROW(RenderTexture(0, 4), std::invalid_argument);
  EXPECT_THROW(RenderTexture(4, 20000), std::invalid_argument);
}
