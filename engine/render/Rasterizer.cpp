#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

uint8_t Mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color32 Mul(Color32 a, Color32 b) { return {Mul8(a.r, b.r), Mul8(a.g, b.g), Mul8(a.b, b.b), Mul8(a.a, b.a)}; }

uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Twice the signed area of (a, b, p): positive when p is left of a->b (counter-clockwise, y up).
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// For a counter-clockwise triangle (y up): a left edge runs downwards, a top edge runs leftwards.
bool TopLeft(double ax, double ay, double bx, double by) { return by < ay || (by == ay && bx < ax); }

bool Inside(double e, bool topLeft) { return e > 0 || (e == 0 && topLeft); }

Color32 Texel(const Texture2D& t, int x, int yFromBottom) {
  x = std::clamp(x, 0, t.width() - 1);
  yFromBottom = std::clamp(yFromBottom, 0, t.height() - 1);
  return t.pixels()[static_cast<size_t>(t.height() - 1 - yFromBottom) * t.width() + x];
}

}  // namespace

Rasterizer::Rasterizer(PixelTarget target) : target_(target) {
  if (target.width < 0 || target.height < 0 ||
      target.pixels.size() < static_cast<size_t>(target.width) * static_cast<size_t>(target.height))
    throw std::invalid_argument("the pixel target holds fewer pixels than its width x height");
}

Color32 Rasterizer::Sample(const Texture2D& texture, float u, float v) {
  // Clamped (and NaN read as 0) before any cast to int; the texel lookup clamps again.
  auto texels = [](float c, int size) {
    const double t = static_cast<double>(c) * size;
    return std::isfinite(t) ? std::clamp(t, -2.0, size + 2.0) : 0.0;
  };
  const double tx = texels(u, texture.width()), ty = texels(v, texture.height());
  if (texture.filterMode == FilterMode::Point)
    return Texel(texture, static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty)));
  const double sx = tx - 0.5, sy = ty - 0.5;
  const double fx0 = std::floor(sx), fy0 = std::floor(sy);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const int fx = static_cast<int>(std::lround((sx - fx0) * 256)), fy = static_cast<int>(std::lround((sy - fy0) * 256));
  const Color32 c00 = Texel(texture, x0, y0), c10 = Texel(texture, x0 + 1, y0);
  const Color32 c01 = Texel(texture, x0, y0 + 1), c11 = Texel(texture, x0 + 1, y0 + 1);
  auto mix = [&](uint8_t p00, uint8_t p10, uint8_t p01, uint8_t p11) {
    const int bottom = p00 * (256 - fx) + p10 * fx, top = p01 * (256 - fx) + p11 * fx;
    return static_cast<uint8_t>((bottom * (256 - fy) + top * fy + 32768) >> 16);
  };
  return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
          mix(c00.a, c10.a, c01.a, c11.a)};
}

Color32 Rasterizer::BlendOver(Color32 dst, Color32 src) {
  if (src.a == 255) return src;
  if (src.a == 0) return dst;
  const int sa = src.a;
  if (dst.a == 255) {  // onto an opaque picture (the screen): the same result without a division by a variable
    auto ch = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>((s * sa + d * (255 - sa) + 127) / 255); };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255};
  }
  const int keep = dst.a * (255 - sa);  // keep: the destination's share, scaled by 255
  const int outA = sa * 255 + keep;                  // the result's alpha, scaled by 255
  auto ch = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>((s * sa * 255 + d * keep + outA / 2) / outA); };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), static_cast<uint8_t>((outA + 127) / 255)};
}

void Rasterizer::Clear(Color32 color) { std::fill(target_.pixels.begin(), target_.pixels.end(), color); }

void Rasterizer::DrawTriangles(std::span<const RasterVertex> vertices, std::span<const int> indices,
                               const DrawStyle& style) {
  const int count = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    DrawTriangle(vertices[a], vertices[b], vertices[c], style);
  }
}

void Rasterizer::DrawTriangle(const RasterVertex& a0, const RasterVertex& b0, const RasterVertex& c0,
                              const DrawStyle& style) {
  const RasterVertex* v[3] = {&a0, &b0, &c0};
  double area = Edge(a0.x, a0.y, b0.x, b0.y, c0.x, c0.y);
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  const double x[3] = {v[0]->x, v[1]->x, v[2]->x}, y[3] = {v[0]->y, v[1]->y, v[2]->y};
  int xMin = 0, yMin = 0, xMax = target_.width, yMax = target_.height;
  if (style.clip) {
    xMin = std::max(xMin, style.clip->xMin);
    yMin = std::max(yMin, style.clip->yMin);
    xMax = std::min(xMax, style.clip->xMax);
    yMax = std::min(yMax, style.clip->yMax);
  }
  // Pixels whose centres can be inside: centre c covers [floor(min - 0.5) + 1, ceil(max - 0.5)).
  // (Clamped before the cast: a far-off vertex must not overflow an int.)
  auto lo = [](double m) { return static_cast<int>(std::clamp(std::floor(m - 0.5), -1.0, 65536.0)); };
  auto hi = [](double m) { return static_cast<int>(std::clamp(std::ceil(m - 0.5), -1.0, 65536.0)) + 1; };
  xMin = std::max(xMin, lo(std::min({x[0], x[1], x[2]})));
  yMin = std::max(yMin, lo(std::min({y[0], y[1], y[2]})));
  xMax = std::min(xMax, hi(std::max({x[0], x[1], x[2]})));
  yMax = std::min(yMax, hi(std::max({y[0], y[1], y[2]})));
  if (xMin >= xMax || yMin >= yMax) return;
  // Edge i is opposite vertex i.
  const bool tl[3] = {TopLeft(x[1], y[1], x[2], y[2]), TopLeft(x[2], y[2], x[0], y[0]), TopLeft(x[0], y[0], x[1], y[1])};
  const bool flat = a0.color == b0.color && a0.color == c0.color;
  for (int py = yMin; py < yMax; ++py) {
    const double cy = py + 0.5;
    Color32* row = &target_.pixels[static_cast<size_t>(target_.height - 1 - py) * target_.width];
    for (int px = xMin; px < xMax; ++px) {
      const double cx = px + 0.5;
      const double e0 = Edge(x[1], y[1], x[2], y[2], cx, cy);
      const double e1 = Edge(x[2], y[2], x[0], y[0], cx, cy);
      const double e2 = Edge(x[0], y[0], x[1], y[1], cx, cy);
      if (!Inside(e0, tl[0]) || !Inside(e1, tl[1]) || !Inside(e2, tl[2])) continue;
      const double w0 = e0 / area, w1 = e1 / area, w2 = 1 - w0 - w1;
      Color32 color = v[0]->color;
      if (!flat) {
        auto ch = [&](uint8_t Color32::*m) { return Channel(w0 * (v[0]->color.*m) + w1 * (v[1]->color.*m) + w2 * (v[2]->color.*m)); };
        color = {ch(&Color32::r), ch(&Color32::g), ch(&Color32::b), ch(&Color32::a)};
      }
      if (style.texture) {
        const double u = w0 * v[0]->u + w1 * v[1]->u + w2 * v[2]->u;
        const double t = w0 * v[0]->v + w1 * v[1]->v + w2 * v[2]->v;
        color = Mul(color, Sample(*style.texture, static_cast<float>(u), static_cast<float>(t)));
      }
      color = Mul(color, style.tint);
      if (style.greyscale) {
        const auto grey = static_cast<uint8_t>((77 * color.r + 150 * color.g + 29 * color.b + 128) >> 8);
        color = {grey, grey, grey, color.a};
      }
      row[px] = BlendOver(row[px], color);
    }
  }
}

}  // namespace engine
