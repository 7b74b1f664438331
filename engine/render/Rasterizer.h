#pragma once
// The software rasteriser under the UI renderer: triangles with per-vertex colour and UV, an
// optional texture, straight-alpha "source over" blending and a clip rectangle. It is exact
// and deterministic so that pictures can be compared pixel by pixel:
// - coordinates are pixels with the origin at the bottom left (the engine's screen space);
//   a pixel is covered when its centre (x + 0.5, y + 0.5) is inside the triangle, and a centre
//   on an edge counts only for top and left edges, so triangles sharing an edge never overlap;
// - no anti-aliasing of edges (text gets its soft edges from its coverage textures);
// - textures are sampled by their FilterMode: Point takes the texel under the sample, Bilinear
//   blends the four around it in 8-bit fixed point; both clamp at the edges; V counts from the
//   texture's bottom row;
// - the drawn colour is vertex colour x texel x tint, rounded per channel, then grey when asked;
// - two triangles that tile an axis-aligned rectangle (a quad split along a diagonal, the shape of
//   every image, text glyph and slice) with one colour and texture coordinates that follow the
//   axes are drawn as that rectangle, row spans at a time: the same pixels as the two triangles.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/assets/Texture2D.h"

namespace engine {

// Pixels to draw into: width x height, rows from the top (as Texture2D and RenderTexture keep them).
struct PixelTarget {
  int width = 0;
  int height = 0;
  std::span<Color32> pixels;
};

struct RasterVertex {
  float x = 0, y = 0;  // pixels, origin bottom left
  Color32 color{255, 255, 255, 255};
  float u = 0, v = 0;
};

// Pixels whose centres are inside [xMin, xMax) x [yMin, yMax) (origin bottom left) are drawn.
struct ClipRect {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool operator==(const ClipRect&) const = default;
};

struct DrawStyle {
  const Texture2D* texture = nullptr;  // null: the vertex colour alone
  std::optional<ClipRect> clip;
  Color32 tint{255, 255, 255, 255};
  bool greyscale = false;  // the result turned to its luminance, alpha kept
};

class Rasterizer {
 public:
  // Throws std::invalid_argument when the pixels are fewer than width x height.
  explicit Rasterizer(PixelTarget target);

  // Every pixel set to `color` (no blending).
  void Clear(Color32 color);
  // Triangles from `indices` (three a triangle; a trailing partial triangle and indices out of
  // range are skipped). Either winding draws.
  void DrawTriangles(std::span<const RasterVertex> vertices, std::span<const int> indices, const DrawStyle& style);

  // The texel colour at (u, v) under the texture's filter mode.
  static Color32 Sample(const Texture2D& texture, float u, float v);
  // Where a texture coordinate falls along an axis of `size` texels: the two texels a bilinear
  // sample blends (clamped to the texture), the second one's weight in 1/256, and the texel a
  // point sample takes.
  struct AxisSample {
    int first = 0, second = 0, weight = 0, point = 0;
  };
  static AxisSample SampleAxis(float c, int size);
  // Straight-alpha source over destination.
  static Color32 BlendOver(Color32 dst, Color32 src);

 private:
  void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const DrawStyle& style);
  // Draws the two triangles as one rectangle when they tile one as described above; false otherwise.
  bool DrawQuad(const RasterVertex* const t0[3], const RasterVertex* const t1[3], const DrawStyle& style);
  PixelTarget target_;
  std::vector<AxisSample> columns_;  // a rectangle's texels per column, kept between draws
};

}  // namespace engine
