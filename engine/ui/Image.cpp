/*
 * Turns a sprite, a rect and a fill setting into vertices, and reports the size the image wants in
 * layout. OnPopulateMesh works out the drawing rect and the sprite's UV rect once, then hands both
 * to the routine for the image type. Positions and UVs are cut by the same fractions, so a partial
 * fill crops the picture instead of squeezing it. Sizes for layout go through pixelsPerUnit, which
 * depends on the nearest canvas above the image.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// A quad from local rect `r` with UVs `uv` (both x, y, width, height).
void AddQuad(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) {
  const UIVertex quad[4] = {{{r.x, r.y, 0}, c, {uv.x, uv.y}},
                            {{r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height}},
                            {{r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height}},
                            {{r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y}}};
  vh.AddUIVertexQuad(std::span<const UIVertex, 4>(quad, 4));
}

// The point of the rect (normalised 0..1 coordinates) mapped to local space and UV space.
UIVertex At(const Rect& r, const Rect& uv, Color32 c, double nx, double ny) {
  return {{static_cast<float>(r.x + nx * r.width), static_cast<float>(r.y + ny * r.height), 0},
          c,
          {static_cast<float>(uv.x + nx * uv.width), static_cast<float>(uv.y + ny * uv.height)}};
}

// Degrees clockwise from "up" of the direction (dx, dy), in [0, 360).
double AngleOf(double dx, double dy) {
  // Passing dx before dy makes zero point up and angles grow clockwise: (1, 0) gives 90, and (-1,
  // 0) gives -90, which becomes 270.
  double a = std::atan2(dx, dy) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}

}  // namespace

float Image::pixelsPerUnit() const {
  float reference = 100;  // a canvas's default
  // The walk starts at the image's own transform and stops at the nearest canvas, so a nested
  // canvas overrides the ones above it.
  for (Ref<Transform> t = transform(); t; t = t->parent()) {
    auto go = t->gameObject();
    if (auto canvas = go ? go->GetComponent<Canvas>() : Ref<Canvas>{}) {
      reference = canvas->referencePixelsPerUnit;
      break;
    }
  }
  const float spritePerUnit = sprite ? sprite->pixelsPerUnit() : 100;
  // With a sprite at 200 and a canvas at 100 the ratio is 2, so a 64-pixel sprite prefers 32
  // units. A ratio of 1 replaces any non-positive input, which keeps the division in preferredSize
  // valid.
  return reference > 0 && spritePerUnit > 0 ? spritePerUnit / reference : 1;
}

float Image::preferredSize(int axis) const {
  if (!sprite) return 0;
  const bool x = (axis & 1) == 0;
  const float pixels = type == Type::Sliced || type == Type::Tiled
                           ? (x ? sprite->border.x + sprite->border.z : sprite->border.y + sprite->border.w)
                           : (x ? sprite->rect().width : sprite->rect().height);
  return pixels / pixelsPerUnit();
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = localRect();
  Rect uv{0, 0, 1, 1};
  if (sprite && sprite->texture()) {
    const Rect s = sprite->rect();
    const float tw = static_cast<float>(sprite->texture()->width()), th = static_cast<float>(sprite->texture()->height());
    // Sprite pixels become fractions of the texture: x 64 and width 32 in a 256-pixel texture give
    // 0.25 and 0.125.
    uv = {s.x / tw, s.y / th, s.width / tw, s.height / th};
    // Fits the sprite's shape inside the rect: a square sprite in a 200 by 100 rect gets width 100
    // and moves right by 50. Sliced images are left out because their centre is meant to stretch.
    // The size checks guard the divisions below.
    if (preserveAspect && s.width > 0 && s.height > 0 && r.width > 0 && r.height > 0 && type != Type::Sliced) {
      const float spriteAspect = s.width / s.height;
      if (r.width / r.height > spriteAspect) {  // too wide: narrow it around the centre
        const float w = r.height * spriteAspect;
        r.x += (r.width - w) / 2;
        r.width = w;
      } else {
        const float h = r.width / spriteAspect;
        r.y += (r.height - h) / 2;
        r.height = h;
      }
    }
  }
  const Color32 c = ToColor32(color);
  switch (type) {
    case Type::Sliced: AddSliced(vh, r, uv, c); break;
    case Type::Filled: AddFilled(vh, r, uv, c); break;
    default: AddQuad(vh, r, uv, c); break;
  }
}

void Image::AddSliced(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) const {
  const Vector4 b = sprite ? sprite->border : Vector4{};
  // With no border there is nothing to keep unstretched, so a single quad does the job.
  if (!sprite || !sprite->texture() || (b.x <= 0 && b.y <= 0 && b.z <= 0 && b.w <= 0)) {
    AddQuad(vh, r, uv, c);
    return;
  }
  const Rect s = sprite->rect();
  // Borders keep their pixel size; when the rect is smaller than both borders they shrink together.
  float left = b.x, right = b.z, bottom = b.y, top = b.w;
  // Borders of 30 and 10 in a rect 20 wide give k = 0.5, so they become 15 and 5 and the middle
  // column has no width.
  if (left + right > r.width && left + right > 0) {
    const float k = r.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > r.height && bottom + top > 0) {
    const float k = r.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
  // The UV cuts use the sprite's full border even when the drawn border shrank, so the border art
  // is scaled down and not cropped.
  const float us[4] = {uv.x, uv.x + uv.width * b.x / s.width, uv.x + uv.width * (1 - b.z / s.width), uv.x + uv.width};
  const float vs[4] = {uv.y, uv.y + uv.height * b.y / s.height, uv.y + uv.height * (1 - b.w / s.height), uv.y + uv.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Cells without width or height are dropped, such as the column of a zero border.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      AddQuad(vh, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
    }
}

void Image::AddFilled(VertexHelper& vh, const Rect& r, const Rect& uv, Color32 c) const {
  const float f = fillAmount_;
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const bool horizontal = fillMethod == FillMethod::Horizontal;
    const bool fromFar = fillOrigin == 1;  // right or top
    Rect part = r, partUv = uv;
    // These references let one piece of arithmetic serve both axes. The start has to move before
    // the length is scaled, because the shift is taken from the full length: width 100 at 0.25
    // from the right starts 75 further on and is 25 wide.
    float& pos = horizontal ? part.x : part.y;
    float& len = horizontal ? part.width : part.height;
    float& upos = horizontal ? partUv.x : partUv.y;
    float& ulen = horizontal ? partUv.width : partUv.height;
    if (fromFar) {
      pos += len * (1 - f);
      upos += ulen * (1 - f);
    }
    len *= f;
    ulen *= f;
    AddQuad(vh, part, partUv, c);
    return;
  }
  // Radial: a wedge from a centre point, in the rect's normalised square.
  struct Setup {
    double cx, cy, start, span;
  };
  // Wraps any origin into 0..3, negative ones too: -1 becomes 3. The result indexes the tables
  // below.
  const int o = ((fillOrigin % 4) + 4) % 4;
  Setup s{};
  if (fillMethod == FillMethod::Radial90) {
    static constexpr Setup k[4] = {{0, 0, 0, 90}, {0, 1, 90, 90}, {1, 1, 180, 90}, {1, 0, 270, 90}};
    s = k[o];
  } else if (fillMethod == FillMethod::Radial180) {
    static constexpr Setup k[4] = {{0.5, 0, 270, 180}, {0, 0.5, 0, 180}, {0.5, 1, 90, 180}, {1, 0.5, 180, 180}};
    s = k[o];
  } else {
    static constexpr Setup k[4] = {{0.5, 0.5, 180, 360}, {0.5, 0.5, 90, 360}, {0.5, 0.5, 0, 360}, {0.5, 0.5, 270, 360}};
    s = k[o];
  }
  const double sweep = s.span * f;
  // Counter-clockwise fills start at the far end of the span and grow the other way.
  const double dir = fillClockwise ? 1 : -1;
  if (!fillClockwise) s.start += s.span;
  // The nearest side in the ray's direction limits t. The small thresholds skip sides the ray runs
  // parallel to, and the clamp removes rounding error.
  auto boundary = [&](double angle) {  // where the ray from the centre at `angle` leaves the square
    const double rad = angle * std::numbers::pi / 180;
    const double dx = std::sin(rad), dy = std::cos(rad);
    double t = 1e30;
    if (dx > 1e-12) t = std::min(t, (1 - s.cx) / dx);
    if (dx < -1e-12) t = std::min(t, -s.cx / dx);
    if (dy > 1e-12) t = std::min(t, (1 - s.cy) / dy);
    if (dy < -1e-12) t = std::min(t, -s.cy / dy);
    return std::pair{std::clamp(s.cx + t * dx, 0.0, 1.0), std::clamp(s.cy + t * dy, 0.0, 1.0)};
  };
  struct Corner {
    double rel, x, y;
  };
  // The square's corners that lie strictly inside the sweep; one on either end would repeat a
  // boundary point. A clockwise Radial360 from the top at 0.25 sweeps 90 degrees and keeps (1, 1)
  // at 45, so the fan is the centre, (0.5, 1), (1, 1) and (1, 0.5).
  std::vector<Corner> corners;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}}) {
    // A centre sitting on a corner, as in Radial90, has no direction to that corner.
    if (x == s.cx && y == s.cy) continue;
    // Adding 720 keeps the value positive before fmod, even when start exceeds 360 after the span
    // was added.
    double rel = std::fmod(dir * (AngleOf(x - s.cx, y - s.cy) - s.start) + 720, 360);
    if (rel > 1e-9 && rel < sweep - 1e-9) corners.push_back({rel, x, y});
  }
  // The corners were gathered in a fixed order; the fan needs them in the order the sweep meets
  // them.
  std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.rel < b.rel; });
  std::vector<UIVertex> fan;
  fan.push_back(At(r, uv, c, s.cx, s.cy));
  auto [sx, sy] = boundary(s.start);
  fan.push_back(At(r, uv, c, sx, sy));
  for (const auto& k : corners) fan.push_back(At(r, uv, c, k.x, k.y));
  auto [ex, ey] = boundary(s.start + dir * sweep);
  fan.push_back(At(r, uv, c, ex, ey));
  // Indices are offset by the vertices already in the helper, so the fan can follow other
  // geometry.
  const int base = vh.currentVertCount();
  for (const auto& v : fan) vh.AddVert(v);
  for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) vh.AddTriangle(base, base + i, base + i + 1);
}

}  // namespace engine
