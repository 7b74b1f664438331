#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// floor and lround of small finite values without a library call (the results are the same).
inline int Floor(double x) {
  const int i = static_cast<int>(x);
  return i - (x < i);
}
inline int RoundHalfUp(double x) {  // x >= 0: lround's result, halves away from zero
  const int i = static_cast<int>(x);
  return i + (x - i >= 0.5);
}


// The style's tint, then grey when asked.
Color32 Shade(Color32 color, const DrawStyle& style) {
  color = Mul(color, style.tint);
  if (style.greyscale) {
    const auto grey = static_cast<uint8_t>((77 * color.r + 150 * color.g + 29 * color.b + 128) >> 8);
    color = {grey, grey, grey, color.a};
  }
  return color;
}

// One colour over opaque pixels: (s * sa + 127 + d * (255 - sa)) / 255 per channel, alpha 255.
Color32 BlendOpaque(Color32 d, Color32 src) {
  const int sa = src.a, da = 255 - sa;
  auto ch = [&](uint8_t s, uint8_t dc) { return static_cast<uint8_t>((s * sa + 127 + dc * da) / 255); };
  return {ch(src.r, d.r), ch(src.g, d.g), ch(src.b, d.b), 255};
}

// One colour over a run of pixels: a copy when opaque; over opaque pixels (the screen) several
// pixels at a time in 16-bit lanes, with x / 255 taken as (x + 1 + (x >> 8)) >> 8, which is exact
// for every x the blend makes (at most 255 * 255 + 127). A group holding a see-through pixel takes
// the pixel-by-pixel road.
#if defined(__SSE2__)
#define REELHOST_AVX2 __attribute__((target("avx2")))

// The blend's constant halves: the source's share plus rounding per channel, and the kept share.
struct OpaqueBlend {
  int16_t term[4];
  int16_t keep;
  explicit OpaqueBlend(Color32 src)
      : term{static_cast<int16_t>(src.r * src.a + 127), static_cast<int16_t>(src.g * src.a + 127),
             static_cast<int16_t>(src.b * src.a + 127), 0},
        keep(static_cast<int16_t>(255 - src.a)) {}
};

size_t BlendSse2(std::span<Color32> span, Color32 src, const OpaqueBlend& k) {
  const __m128i term = _mm_setr_epi16(k.term[0], k.term[1], k.term[2], 0, k.term[0], k.term[1], k.term[2], 0);
  const __m128i keep = _mm_set1_epi16(k.keep), one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 4 <= span.size(); i += 4) {
    auto* at = reinterpret_cast<__m128i*>(span.data() + i);
    const __m128i d = _mm_loadu_si128(at);
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(d, alpha), alpha)) & 0x8888) != 0x8888) {
      for (size_t j = i; j < i + 4; ++j)
        span[j] = span[j].a == 255 ? BlendOpaque(span[j], src) : Rasterizer::BlendOver(span[j], src);
      continue;
    }
    auto blend = [&](__m128i half) {
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(half, keep), term);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i lo = blend(_mm_unpacklo_epi8(d, zero)), hi = blend(_mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(at, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
  }
  return i;
}

REELHOST_AVX2 size_t BlendAvx2(std::span<Color32> span, Color32 src, const OpaqueBlend& k) {
  const __m256i term = _mm256_setr_epi16(k.term[0], k.term[1], k.term[2], 0, k.term[0], k.term[1], k.term[2], 0,
                                         k.term[0], k.term[1], k.term[2], 0, k.term[0], k.term[1], k.term[2], 0);
  const __m256i keep = _mm256_set1_epi16(k.keep), one = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 8 <= span.size(); i += 8) {
    auto* at = reinterpret_cast<__m256i*>(span.data() + i);
    const __m256i d = _mm256_loadu_si256(at);
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(d, alpha), alpha))) &
         0x88888888u) != 0x88888888u) {
      for (size_t j = i; j < i + 8; ++j)
        span[j] = span[j].a == 255 ? BlendOpaque(span[j], src) : Rasterizer::BlendOver(span[j], src);
      continue;
    }
    // unpack and pack work within each 128-bit half, so the pixels come back in their order.
    const __m256i xl = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), term);
    const __m256i xh = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), term);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(xl, one), _mm256_srli_epi16(xl, 8)), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(xh, one), _mm256_srli_epi16(xh, 8)), 8);
    _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
  }
  return i;
}

// Read once, before any draw; the processor's features are set up first, as a static may run early.
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

void BlendSpan(std::span<Color32> span, Color32 src) {
  if (src.a == 0) return;
  if (src.a == 255) {
    std::fill(span.begin(), span.end(), src);
    return;
  }
  size_t i = 0;
#if defined(__SSE2__)
  static_assert(sizeof(Color32) == 4);
  const OpaqueBlend k(src);
  i = kHasAvx2 ? BlendAvx2(span, src, k) : 0;
  i += BlendSse2(span.subspan(i), src, k);
#endif
  for (; i < span.size(); ++i) span[i] = span[i].a == 255 ? BlendOpaque(span[i], src) : Rasterizer::BlendOver(span[i], src);
}

// The pixels a draw may touch: the target, within the style's clip.
ClipRect Bounds(const PixelTarget& target, const DrawStyle& style) {
  ClipRect r{0, 0, target.width, target.height};
  if (style.clip)
    r = {std::max(r.xMin, style.clip->xMin), std::max(r.yMin, style.clip->yMin), std::min(r.xMax, style.clip->xMax),
         std::min(r.yMax, style.clip->yMax)};
  return r;
}

}  // namespace

Rasterizer::Rasterizer(PixelTarget target) : target_(target) {
  if (target.width < 0 || target.height < 0 ||
      target.pixels.size() < static_cast<size_t>(target.width) * static_cast<size_t>(target.height))
    throw std::invalid_argument("the pixel target holds fewer pixels than its width x height");
}

Rasterizer::AxisSample Rasterizer::SampleAxis(float c, int size) {
  // Clamped (and NaN read as 0) before any cast to int.
  double t = static_cast<double>(c) * size;
  t = std::isfinite(t) ? std::clamp(t, -2.0, size + 2.0) : 0.0;
  const double s = t - 0.5;
  const int i = Floor(s);
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), RoundHalfUp((s - i) * 256),
          std::clamp(Floor(t), 0, size - 1)};
}

namespace {
uint8_t Mix(uint8_t p00, uint8_t p10, uint8_t p01, uint8_t p11, int fx, int fy) {
  const int bottom = p00 * (256 - fx) + p10 * fx, top = p01 * (256 - fx) + p11 * fx;
  return static_cast<uint8_t>((bottom * (256 - fy) + top * fy + 32768) >> 16);
}

Color32 Mix(Color32 c00, Color32 c10, Color32 c01, Color32 c11, int fx, int fy) {
  return {Mix(c00.r, c10.r, c01.r, c11.r, fx, fy), Mix(c00.g, c10.g, c01.g, c11.g, fx, fy),
          Mix(c00.b, c10.b, c01.b, c11.b, fx, fy), Mix(c00.a, c10.a, c01.a, c11.a, fx, fy)};
}

// The row of texels `yFromBottom` counts up from the texture's bottom.
const Color32* TexelRow(const Texture2D& t, int yFromBottom) {
  return t.pixels().data() + static_cast<size_t>(t.height() - 1 - yFromBottom) * t.width();
}
}  // namespace

Color32 Rasterizer::Sample(const Texture2D& texture, float u, float v) {
  const AxisSample x = SampleAxis(u, texture.width()), y = SampleAxis(v, texture.height());
  if (texture.filterMode == FilterMode::Point) return TexelRow(texture, y.point)[x.point];
  const Color32 *bottom = TexelRow(texture, y.first), *top = TexelRow(texture, y.second);
  return Mix(bottom[x.first], bottom[x.second], top[x.first], top[x.second], x.weight, y.weight);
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
  auto valid = [&](size_t i) {
    return indices[i] >= 0 && indices[i + 1] >= 0 && indices[i + 2] >= 0 && indices[i] < count &&
           indices[i + 1] < count && indices[i + 2] < count;
  };
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (!valid(i)) continue;
    const RasterVertex* t0[3] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
    if (i + 5 < indices.size() && valid(i + 3)) {
      const RasterVertex* t1[3] = {&vertices[indices[i + 3]], &vertices[indices[i + 4]], &vertices[indices[i + 5]]};
      if (DrawQuad(t0, t1, style)) {
        i += 3;
        continue;
      }
    }
    DrawTriangle(*t0[0], *t0[1], *t0[2], style);
  }
}

bool Rasterizer::DrawQuad(const RasterVertex* const t0[3], const RasterVertex* const t1[3], const DrawStyle& style) {
  // The four corners: the first triangle's three and the one of the second it lacks; the two
  // triangles must share the rectangle's diagonal (opposite corners), not a side.
  const RasterVertex* corner[4] = {t0[0], t0[1], t0[2], nullptr};
  int shared = 0;
  for (int k = 0; k < 3; ++k) {
    const RasterVertex* w = t1[k];
    bool inFirst = false;
    for (int j = 0; j < 3; ++j) inFirst = inFirst || (w->x == t0[j]->x && w->y == t0[j]->y);
    if (inFirst) ++shared;
    else if (!corner[3]) corner[3] = w;
    else return false;
  }
  if (shared != 2 || !corner[3]) return false;
  const float x0 = std::min({corner[0]->x, corner[1]->x, corner[2]->x, corner[3]->x});
  const float x1 = std::max({corner[0]->x, corner[1]->x, corner[2]->x, corner[3]->x});
  const float y0 = std::min({corner[0]->y, corner[1]->y, corner[2]->y, corner[3]->y});
  const float y1 = std::max({corner[0]->y, corner[1]->y, corner[2]->y, corner[3]->y});
  if (!(x0 < x1) || !(y0 < y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return false;
  // Each corner at its own place, one colour, u set by x alone and v by y alone.
  const RasterVertex* at[2][2] = {};  // [top][right]
  for (const RasterVertex* c : corner) {
    if ((c->x != x0 && c->x != x1) || (c->y != y0 && c->y != y1) || c->color != corner[0]->color) return false;
    const RasterVertex*& slot = at[c->y == y1][c->x == x1];
    if (slot) return false;
    slot = c;
  }
  const RasterVertex *bl = at[0][0], *br = at[0][1], *tl = at[1][0], *tr = at[1][1];
  if (style.texture && (bl->u != tl->u || br->u != tr->u || bl->v != br->v || tl->v != tr->v)) return false;
  // The shared pair is a diagonal (bl with tr, or br with tl) and lies in both triangles.
  auto holds = [](const RasterVertex* const t[3], const RasterVertex* c) {
    for (int j = 0; j < 3; ++j)
      if (t[j]->x == c->x && t[j]->y == c->y) return true;
    return false;
  };
  const bool splitAtBl = corner[3] == bl || corner[3] == tr;  // the diagonal runs br-tl
  const RasterVertex* d0 = splitAtBl ? br : bl;
  const RasterVertex* d1 = splitAtBl ? tl : tr;
  if (!holds(t0, d0) || !holds(t0, d1) || !holds(t1, d0) || !holds(t1, d1)) return false;

  // Centres on the left and top sides count, on the right and bottom ones do not.
  auto [xMin, yMin, xMax, yMax] = Bounds(target_, style);
  auto clampToInt = [](double d) { return static_cast<int>(std::clamp(d, -1.0, 65537.0)); };
  xMin = std::max(xMin, clampToInt(std::ceil(static_cast<double>(x0) - 0.5)));   // x0 <= px + 0.5
  xMax = std::min(xMax, clampToInt(std::ceil(static_cast<double>(x1) - 0.5)));   // px + 0.5 < x1
  yMin = std::max(yMin, clampToInt(std::floor(static_cast<double>(y0) - 0.5)) + 1);  // y0 < py + 0.5
  yMax = std::min(yMax, clampToInt(std::floor(static_cast<double>(y1) - 0.5)) + 1);  // py + 0.5 <= y1
  if (xMin >= xMax || yMin >= yMax) return true;

  const Color32 color = corner[0]->color;
  if (!style.texture) {
    const Color32 shaded = Shade(color, style);
    for (int py = yMin; py < yMax; ++py) {
      Color32* row = &target_.pixels[static_cast<size_t>(target_.height - 1 - py) * target_.width];
      BlendSpan(std::span<Color32>(row + xMin, static_cast<size_t>(xMax - xMin)), shaded);
    }
    return true;
  }
  // Texture coordinates at the pixel centres: u by column, v by row, so each column's and each
  // row's texels and weights are found once.
  const Texture2D& texture = *style.texture;
  const double du = (static_cast<double>(br->u) - bl->u) / (static_cast<double>(x1) - x0);
  const double dv = (static_cast<double>(tl->v) - bl->v) / (static_cast<double>(y1) - y0);
  columns_.resize(static_cast<size_t>(xMax - xMin));
  for (int px = xMin; px < xMax; ++px)
    columns_[px - xMin] = SampleAxis(static_cast<float>(bl->u + (px + 0.5 - x0) * du), texture.width());
  const bool point = texture.filterMode == FilterMode::Point;
  const bool plainColor = color == Color32{255, 255, 255, 255};
  const bool plainStyle = style.tint == Color32{255, 255, 255, 255} && !style.greyscale;
  for (int py = yMin; py < yMax; ++py) {
    const AxisSample y = SampleAxis(static_cast<float>(bl->v + (py + 0.5 - y0) * dv), texture.height());
    const Color32 *bottom = TexelRow(texture, point ? y.point : y.first), *top = TexelRow(texture, y.second);
    Color32* row = &target_.pixels[static_cast<size_t>(target_.height - 1 - py) * target_.width];
    for (int px = xMin; px < xMax; ++px) {
      const AxisSample& x = columns_[px - xMin];
      Color32 texel;
      if (point) {
        texel = bottom[x.point];
      } else {
        const Color32 c00 = bottom[x.first], c10 = bottom[x.second], c01 = top[x.first], c11 = top[x.second];
        if ((c00.a | c10.a | c01.a | c11.a) == 0) continue;  // nothing shows: the blend keeps the pixel
        texel = Mix(c00, c10, c01, c11, x.weight, y.weight);
      }
      const Color32 c = plainColor ? texel : Mul(color, texel);
      row[px] = BlendOver(row[px], plainStyle ? c : Shade(c, style));
    }
  }
  return true;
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
  auto [xMin, yMin, xMax, yMax] = Bounds(target_, style);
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
  const int ea[3] = {1, 2, 0}, eb[3] = {2, 0, 1};  // edge i runs from vertex ea[i] to vertex eb[i]
  auto edge = [&](int i, double cx, double cy) { return Edge(x[ea[i]], y[ea[i]], x[eb[i]], y[eb[i]], cx, cy); };
  const bool flat = a0.color == b0.color && a0.color == c0.color;
  // A flat colour without a texture is one colour for the whole triangle.
  const bool solid = flat && !style.texture;
  Color32 solidColor{};
  if (solid) solidColor = Shade(v[0]->color, style);
  // d(edge i)/dx = -(y[eb] - y[ea]); the weight of vertex i is edge i / area.
  const double step0 = -(y[eb[0]] - y[ea[0]]) / area, step1 = -(y[eb[1]] - y[ea[1]]) / area;
  for (int py = yMin; py < yMax; ++py) {
    const double cy = py + 0.5;
    // Along a row each edge value is monotonic in x (so is its rounding), so the covered pixels
    // are one span: each edge bounds it from one side, found from the crossing point and then
    // settled by the same exact test a pixel-by-pixel walk makes.
    int left = xMin, right = xMax;
    for (int i = 0; i < 3 && left < right; ++i) {
      auto inside = [&](int px) { return Inside(edge(i, px + 0.5, cy), tl[i]); };
      const double dx = x[eb[i]] - x[ea[i]], dy = y[eb[i]] - y[ea[i]];
      if (dy == 0) {  // constant along the row
        if (!inside(left)) right = left;
        continue;
      }
      // e(cx) = dx * (cy - ay) - dy * (cx - ax) crosses zero at cx = ax + dx * (cy - ay) / dy.
      const double cross = x[ea[i]] + dx * (cy - y[ea[i]]) / dy - 0.5;
      int p = static_cast<int>(std::clamp(std::floor(std::isfinite(cross) ? cross : left), left - 1.0, right + 0.0));
      p = std::clamp(p, left, right);
      if (dy < 0) {  // e grows with x: inside from the first covered pixel on
        while (p > left && inside(p - 1)) --p;
        while (p < right && !inside(p)) ++p;
        left = p;
      } else {  // e falls with x: inside up to the last covered pixel
        while (p < right && inside(p)) ++p;
        while (p > left && !inside(p - 1)) --p;
        right = p;
      }
    }
    if (left >= right) continue;
    Color32* row = &target_.pixels[static_cast<size_t>(target_.height - 1 - py) * target_.width];
    if (solid) {
      BlendSpan(std::span<Color32>(row + left, static_cast<size_t>(right - left)), solidColor);
      continue;
    }
    // The weights are planes over the screen: from the span's first centre they step by a
    // constant per pixel.
    double w0 = edge(0, left + 0.5, cy) / area, w1 = edge(1, left + 0.5, cy) / area;
    for (int px = left; px < right; ++px, w0 += step0, w1 += step1) {
      const double w2 = 1 - w0 - w1;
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
      row[px] = BlendOver(row[px], Shade(color, style));
    }
  }
}

}  // namespace engine
