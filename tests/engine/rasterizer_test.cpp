// The rasteriser's rules that make pictures exact: pixel centres, shared edges, blending,
// sampling and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/Rasterizer.h"

using namespace engine;

namespace {

// A small picture and the quad helper the cases draw with.
struct Canvas {
  int w, h;
  std::vector<Color32> pixels;
  Canvas(int w, int h, Color32 fill = {0, 0, 0, 255}) : w(w), h(h), pixels(static_cast<size_t>(w) * h, fill) {}
  PixelTarget target() { return {w, h, pixels}; }
  Color32 At(int x, int yFromBottom) const { return pixels[static_cast<size_t>(h - 1 - yFromBottom) * w + x]; }
  int Count(Color32 c) const {
    int n = 0;
    for (auto p : pixels) n += p == c;
    return n;
  }
  void Quad(float x0, float y0, float x1, float y1, Color32 c, const DrawStyle& style = {}) {
    const RasterVertex v[4] = {{x0, y0, c, 0, 0}, {x0, y1, c, 0, 1}, {x1, y1, c, 1, 1}, {x1, y0, c, 1, 0}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    Rasterizer(target()).DrawTriangles(v, idx, style);
  }
};

constexpr Color32 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

struct CoverageCase {
  float x0, y0, x1, y1;
  int firstX, lastX, firstY, lastY;  // the covered pixels, inclusive (lastX < firstX: none)
};

class QuadCoverage : public testing::TestWithParam<CoverageCase> {};

TEST_P(QuadCoverage, CoversExactlyThePixelsWhoseCentresAreInside) {
  const auto& c = GetParam();
  Canvas canvas(16, 16);
  canvas.Quad(c.x0, c.y0, c.x1, c.y1, kWhite);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool want = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
      EXPECT_EQ(canvas.At(x, y) == kWhite, want) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Rasterizer, QuadCoverage,
                         testing::Values(CoverageCase{2, 3, 6, 5, 2, 5, 3, 4},           // whole pixels
                                         CoverageCase{2.5f, 3.5f, 6.5f, 5.5f, 2, 5, 4, 5},  // centres on the edges: left and top count
                                         CoverageCase{2.6f, 3.4f, 6.4f, 5.6f, 3, 5, 3, 5},
                                         CoverageCase{4.1f, 4.1f, 4.9f, 4.9f, 4, 4, 4, 4},  // a sliver holding one centre
                                         CoverageCase{4.6f, 4.6f, 5.4f, 5.4f, 0, -1, 0, -1},  // holding none
                                         CoverageCase{-5, -5, 3, 2, 0, 2, 0, 1},            // clipped by the picture
                                         CoverageCase{6, 5, 2, 3, 2, 5, 3, 4}));            // the other winding

TEST(Rasterizer, TrianglesSharingAnEdgeBlendEachPixelOnce) {
  Canvas canvas(20, 20);
  // A fan of triangles around a centre: half-transparent, so a doubled pixel would be brighter.
  const Color32 half{255, 255, 255, 128};
  const float cx = 10.3f, cy = 9.7f;
  std::vector<RasterVertex> v{{cx, cy, half, 0, 0}};
  for (int i = 0; i < 7; ++i) {
    const double a = i * 2 * 3.14159265358979 / 7;
    v.push_back({static_cast<float>(cx + 8 * std::cos(a)), static_cast<float>(cy + 8 * std::sin(a)), half, 0, 0});
  }
  std::vector<int> idx;
  for (int i = 1; i <= 7; ++i) idx.insert(idx.end(), {0, i, i % 7 + 1});
  Rasterizer(canvas.target()).DrawTriangles(v, idx, {});
  const Color32 once = Rasterizer::BlendOver(kBlack, half);
  for (auto p : canvas.pixels) EXPECT_TRUE(p == kBlack || p == once) << int(p.r);
  EXPECT_GT(canvas.Count(once), 150);
}

TEST(Rasterizer, BlendsStraightAlphaSourceOver) {
  struct Case {
    Color32 dst, src, want;
  };
  for (const Case& c : {Case{{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
                        Case{{10, 20, 30, 255}, {200, 100, 0, 0}, {10, 20, 30, 255}},
                        Case{{0, 0, 0, 255}, {255, 0, 100, 128}, {128, 0, 50, 255}},
                        Case{{0, 0, 0, 0}, {255, 0, 100, 128}, {255, 0, 100, 128}},   // onto nothing: the source itself
                        Case{{0, 0, 255, 128}, {255, 0, 0, 128}, {170, 0, 85, 192}}}) {
    const Color32 got = Rasterizer::BlendOver(c.dst, c.src);
    EXPECT_EQ(got, c.want) << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
  }
}

TEST(Rasterizer, SamplesPointOrBilinearByTheTexturesFilterMode) {
  Texture2D t(2, 1);
  t.SetPixel(0, 0, {0, 0, 0, 255});
  t.SetPixel(1, 0, {200, 100, 50, 255});
  t.filterMode = FilterMode::Point;
  EXPECT_EQ(Rasterizer::Sample(t, 0.49f, 0.5f), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(Rasterizer::Sample(t, 0.51f, 0.5f), (Color32{200, 100, 50, 255}));
  t.filterMode = FilterMode::Bilinear;
  EXPECT_EQ(Rasterizer::Sample(t, 0.25f, 0.5f), (Color32{0, 0, 0, 255}));        // a texel centre: exact
  EXPECT_EQ(Rasterizer::Sample(t, 0.5f, 0.5f), (Color32{100, 50, 25, 255}));     // half way
  EXPECT_EQ(Rasterizer::Sample(t, 1.5f, 0.5f), (Color32{200, 100, 50, 255}));    // clamped at the edge
  EXPECT_EQ(Rasterizer::Sample(t, std::numeric_limits<float>::quiet_NaN(), 0.5f), (Color32{0, 0, 0, 255}));
}

TEST(Rasterizer, TexturedQuadMapsTexelsOneToOneAndVCountsFromTheBottom) {
  Texture2D t(4, 2);  // rows from the top: the top row red, the bottom row green
  for (int x = 0; x < 4; ++x) {
    t.SetPixel(x, 0, {255, 0, 0, 255});
    t.SetPixel(x, 1, {0, 255, 0, 255});
  }
  t.filterMode = FilterMode::Bilinear;
  Canvas canvas(8, 8);
  DrawStyle style;
  style.texture = &t;
  canvas.Quad(2, 2, 6, 4, kWhite, style);
  EXPECT_EQ(canvas.At(3, 2), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(canvas.At(3, 3), (Color32{255, 0, 0, 255}));
}

TEST(Rasterizer, ClipRectAndTintAndGreyscaleApply) {
  Canvas canvas(10, 10);
  DrawStyle style;
  style.clip = ClipRect{2, 2, 5, 4};
  style.tint = {255, 128, 0, 255};
  canvas.Quad(0, 0, 10, 10, kWhite, style);
  EXPECT_EQ(canvas.Count({255, 128, 0, 255}), 3 * 2);
  EXPECT_EQ(canvas.At(4, 3), (Color32{255, 128, 0, 255}));
  style.clip.reset();
  style.greyscale = true;
  Canvas grey(4, 4);
  grey.Quad(0, 0, 4, 4, {255, 0, 0, 255}, style);
  EXPECT_EQ(grey.At(1, 1), (Color32{77, 77, 77, 255}));
}

TEST(Rasterizer, SkipsBadIndicesAndVerticesThatAreNotNumbers) {
  Canvas canvas(8, 8);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const RasterVertex v[3] = {{0, 0, kWhite, 0, 0}, {nan, 8, kWhite, 0, 0}, {8, 1e30f, kWhite, 0, 0}};
  const int idx[] = {0, 1, 2, 0, 2, 7, -1, 0, 1, 0, 1};  // NaN, out of range, negative, a partial triangle
  Rasterizer(canvas.target()).DrawTriangles(v, idx, {});
  EXPECT_EQ(canvas.Count(kBlack), 64);
  const RasterVertex far[3] = {{-1e9f, -1e9f, kWhite, 0, 0}, {1e9f, -1e9f, kWhite, 0, 0}, {0, 1e9f, kWhite, 0, 0}};
  const int tri[] = {0, 1, 2};
  Rasterizer(canvas.target()).DrawTriangles(far, tri, {});  // huge but finite: covers everything
  EXPECT_EQ(canvas.Count(kWhite), 64);
  std::vector<Color32> few(3);
  EXPECT_THROW(Rasterizer(PixelTarget{2, 2, few}), std::invalid_argument);
}



// The same rules written the plain way, a pixel at a time, for comparing the drawing paths with:
// coverage by the centre and the top-left rule, barycentric weights, then the style.
namespace reference {

double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

void Triangle(Canvas& canvas, RasterVertex a, RasterVertex b, RasterVertex c, const DrawStyle& style) {
  double area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  const RasterVertex* v[3] = {&a, &b, &c};
  auto topLeft = [](const RasterVertex& p, const RasterVertex& q) { return q.y < p.y || (q.y == p.y && q.x < p.x); };
  const bool tl[3] = {topLeft(b, c), topLeft(c, a), topLeft(a, b)};
  for (int py = 0; py < canvas.h; ++py)
    for (int px = 0; px < canvas.w; ++px) {
      if (style.clip && (px < style.clip->xMin || px >= style.clip->xMax || py < style.clip->yMin || py >= style.clip->yMax))
        continue;
      const double cx = px + 0.5, cy = py + 0.5;
      const double e[3] = {Edge(b.x, b.y, c.x, c.y, cx, cy), Edge(c.x, c.y, a.x, a.y, cx, cy), Edge(a.x, a.y, b.x, b.y, cx, cy)};
      bool in = true;
      for (int i = 0; i < 3; ++i) in = in && (e[i] > 0 || (e[i] == 0 && tl[i]));
      if (!in) continue;
      const double w0 = e[0] / area, w1 = e[1] / area, w2 = 1 - w0 - w1;
      Color32 color = a.color;
      if (style.texture) {
        auto mul = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p * q + 127) / 255); };
        const Color32 t = Rasterizer::Sample(*style.texture, static_cast<float>(w0 * v[0]->u + w1 * v[1]->u + w2 * v[2]->u),
                                             static_cast<float>(w0 * v[0]->v + w1 * v[1]->v + w2 * v[2]->v));
        color = {mul(color.r, t.r), mul(color.g, t.g), mul(color.b, t.b), mul(color.a, t.a)};
      }
      Color32& dst = canvas.pixels[static_cast<size_t>(canvas.h - 1 - py) * canvas.w + px];
      dst = Rasterizer::BlendOver(dst, color);
    }
}

}  // namespace reference

// A background of opaque and see-through pixels, so that every blend path is taken.
Canvas Background(int w, int h, unsigned seed) {
  Canvas canvas(w, h);
  for (auto& p : canvas.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = {static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 24),
         static_cast<uint8_t>((seed >> 4) % 4 == 0 ? (seed >> 12) & 0xFF : 255)};
  }
  return canvas;
}

int Differences(const Canvas& a, const Canvas& b) {
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += !(a.pixels[i] == b.pixels[i]);
  return n;
}

// Rectangles given as two triangles, in every split, winding and vertex order, at whole, half
// and odd coordinates, solid and textured, clipped or not: the pictures equal the plain way's,
// pixel for pixel. Pairs that do not tile a rectangle (sharing a side, or a corner moved) too.
TEST(Rasterizer, EveryShapeDrawsAsThePlainPixelWalkDoes) {
  std::vector<Color32> texels(7 * 5);
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(i * 13),
                 static_cast<uint8_t>(i * 59)};
  Texture2D texture(7, 5), bilinear(7, 5);
  texture.SetPixels32(texels);
  bilinear.SetPixels32(texels);
  texture.filterMode = FilterMode::Point;
  bilinear.filterMode = FilterMode::Bilinear;
  const float coords[][4] = {{2, 3, 17, 11}, {2.5f, 3.5f, 17.5f, 11.5f}, {1.3f, 0.7f, 9.9f, 18.2f},
                             {-4, -3, 30, 30}, {5.5f, 5.5f, 6.5f, 6.5f}, {3.01f, 4.49f, 3.99f, 4.51f}};
  const int splits[][6] = {{0, 1, 2, 2, 3, 0}, {0, 1, 3, 1, 2, 3}, {0, 2, 1, 0, 3, 2}, {2, 0, 1, 3, 0, 2},
                           {0, 1, 2, 0, 1, 3} /* shares a side: the halves overlap */};
  const Color32 colors[] = {{200, 40, 90, 255}, {30, 220, 120, 140}, {255, 255, 255, 255}};
  int cases = 0;
  for (const auto& c : coords)
    for (const auto& idx : splits)
      for (const Color32 color : colors)
        for (const Texture2D* tex : std::vector<const Texture2D*>{nullptr, &texture, &bilinear})
          for (bool clip : {false, true}) {
            DrawStyle style;
            style.texture = tex;
            if (clip) style.clip = ClipRect{4, 2, 12, 15};
            const RasterVertex v[4] = {{c[0], c[1], color, 0.1f, 0.2f}, {c[0], c[3], color, 0.1f, 0.9f},
                                       {c[2], c[3], color, 0.8f, 0.9f}, {c[2], c[1], color, 0.8f, 0.2f}};
            Canvas ours = Background(24, 20, static_cast<unsigned>(cases)), plain = ours;
            Rasterizer(ours.target()).DrawTriangles(v, idx, style);
            reference::Triangle(plain, v[idx[0]], v[idx[1]], v[idx[2]], style);
            reference::Triangle(plain, v[idx[3]], v[idx[4]], v[idx[5]], style);
            EXPECT_EQ(Differences(ours, plain), 0) << "coords " << c[0] << "," << c[1] << " " << c[2] << "," << c[3]
                                                   << " split " << idx[0] << idx[1] << idx[2] << idx[3] << idx[4]
                                                   << idx[5] << " alpha " << int(color.a) << " texture " << (tex != nullptr)
                                                   << " clip " << clip;
            ++cases;
          }
  // Free triangles and a quad with a corner moved off the rectangle.
  unsigned seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>((seed >> 8) % 2600) / 100.0f - 2.0f;
  };
  for (int t = 0; t < 200; ++t) {
    const Color32 color = colors[t % 3];
    const RasterVertex v[4] = {{next(), next(), color, 0, 0}, {next(), next(), color, 0, 1},
                               {next(), next(), color, 1, 1}, {next(), next(), color, 1, 0}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    Canvas ours = Background(24, 20, 1000u + t), plain = ours;
    Rasterizer(ours.target()).DrawTriangles(v, idx, {});
    reference::Triangle(plain, v[0], v[1], v[2], {});
    reference::Triangle(plain, v[2], v[3], v[0], {});
    EXPECT_EQ(Differences(ours, plain), 0) << "random shape " << t;
  }
}

}  // namespace
