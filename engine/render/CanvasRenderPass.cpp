#include "engine/render/CanvasRenderPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// world = origin + x * ex + y * ey, for rect-local (x, y).
struct LocalToWorld {
  double ox = 0, oy = 0, exx = 1, exy = 0, eyx = 0, eyy = 1;
  void Apply(double x, double y, float& wx, float& wy) const {
    wx = static_cast<float>(ox + x * exx + y * eyx);
    wy = static_cast<float>(oy + x * exy + y * eyy);
  }
};

LocalToWorld MappingOf(const GameObject& go) {
  LocalToWorld m;
  auto t = go.transform();
  if (!t) return m;
  const Vector3 p = t->position();
  Vector3 scale{1, 1, 1};
  for (auto q = t; q; q = q->parent()) scale = scale * q->localScale;
  m = {p.x, p.y, scale.x, 0, 0, scale.y};
  auto rt = go.GetComponent<RectTransform>();
  if (!rt) return m;
  const float w = rt->sizeDelta.x, h = rt->sizeDelta.y;
  if (w == 0 || h == 0) return m;
  Vector3 c[4];
  rt->GetWorldCorners(c);
  const double left = -rt->pivot.x * w, bottom = -rt->pivot.y * h;
  m.exx = (c[3].x - c[0].x) / w;
  m.exy = (c[3].y - c[0].y) / w;
  m.eyx = (c[1].x - c[0].x) / h;
  m.eyy = (c[1].y - c[0].y) / h;
  m.ox = c[0].x - left * m.exx - bottom * m.eyx;
  m.oy = c[0].y - left * m.exy - bottom * m.eyy;
  return m;
}

// Pixels whose centres fall inside the rect's screen bounds.
ClipRect ClipOf(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& v : c) {
    x0 = std::min<double>(x0, v.x);
    x1 = std::max<double>(x1, v.x);
    y0 = std::min<double>(y0, v.y);
    y1 = std::max<double>(y1, v.y);
  }
  auto px = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e8, 1e8)); };
  return {px(x0), px(y0), px(x1), px(y1)};
}

ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
  return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax), std::min(a.yMax, b.yMax)};
}

Ref<Canvas> EnabledCanvas(const GameObject& go) {
  for (auto& c : go.GetComponents<Canvas>())
    if (c->enabled()) return c;
  return {};
}

struct DrawList {
  Ref<GameObject> object;
  Ref<Canvas> canvas;  // the list's own canvas (its sorting order)
  Ref<Canvas> root;    // the root canvas (its render mode and camera)
  size_t sequence = 0;
};

void Collect(const Ref<GameObject>& go, const Ref<Canvas>& root, std::vector<DrawList>& lists) {
  if (!go || !go->activeSelf()) return;
  Ref<Canvas> nextRoot = root;
  if (auto canvas = EnabledCanvas(*go)) {
    if (!root) {
      lists.push_back({go, canvas, canvas, lists.size()});
      nextRoot = canvas;
    } else if (canvas->overrideSorting) {
      lists.push_back({go, canvas, root, lists.size()});
    }
  }
  auto t = go->transform();
  if (!t) return;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto child = t->GetChild(i)) Collect(child->gameObject(), nextRoot, lists);
}

bool GoesTo(const Canvas& root, const Camera* camera) {
  const Camera* named = root.renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : root.worldCamera.get();
  return named == camera;
}

class ListPainter {
 public:
  explicit ListPainter(PixelTarget target) : target_(target), raster_(target) {}

  void Paint(const Ref<GameObject>& go, std::optional<ClipRect> clip, bool listRoot) {
    if (!go || !go->activeSelf()) return;
    if (!listRoot)
      if (auto canvas = EnabledCanvas(*go); canvas && canvas->overrideSorting) return;  // its own list
    for (auto& mask : go->GetComponents<RectMask2D>())
      if (mask->enabled())
        if (auto rt = go->GetComponent<RectTransform>()) clip = clip ? Intersect(*clip, ClipOf(*rt)) : ClipOf(*rt);
    DrawObject(*go, clip);
    auto t = go->transform();
    if (!t) return;
    for (int i = 0; i < t->childCount(); ++i)
      if (auto child = t->GetChild(i)) Paint(child->gameObject(), clip, false);
  }

 private:
  void DrawObject(GameObject& go, const std::optional<ClipRect>& clip) {
    auto renderer = go.GetComponent<CanvasRenderer>();
    bool drewGraphic = false;
    for (auto& graphic : go.GetComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      drewGraphic = true;
      try {
        graphic->PopulateMesh(vh_);
        auto mesh = renderer && renderer->GetMesh() ? renderer->GetMesh() : std::make_shared<Mesh>();
        vh_.FillMesh(*mesh);
        auto texture = graphic->mainTexture();
        if (renderer) {
          renderer->SetMesh(mesh);
          renderer->SetMaterial(graphic->materialForRendering(), texture);
          if (renderer->cull) continue;
        }
        DrawMesh(go, *mesh, *graphic->materialForRendering(), texture.get(), clip);
      } catch (const std::exception& e) {
        Debug::LogException(e, graphic.get());
      }
    }
    if (!drewGraphic && renderer && renderer->GetMesh() && !renderer->cull) {
      const auto& material = renderer->GetMaterial() ? renderer->GetMaterial() : Graphic::defaultGraphicMaterial();
      DrawMesh(go, *renderer->GetMesh(), *material, renderer->texture().get(), clip);
    }
  }

  void DrawMesh(const GameObject& go, const Mesh& mesh, const Material& material, const Texture2D* texture,
                const std::optional<ClipRect>& clip) {
    const LocalToWorld m = MappingOf(go);
    vertices_.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      RasterVertex& v = vertices_[i];
      m.Apply(mesh.vertices[i].x, mesh.vertices[i].y, v.x, v.y);
      v.color = i < mesh.colors32.size() ? mesh.colors32[i] : Color32{255, 255, 255, 255};
      const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
      v.u = uv.x;
      v.v = uv.y;
    }
    DrawStyle style;
    style.texture = material.mainTexture ? material.mainTexture.get() : texture;
    style.clip = clip;
    style.tint = ToColor32(material.color);
    style.greyscale = material.greyscale;
    raster_.DrawTriangles(vertices_, mesh.triangles, style);
  }

  PixelTarget target_;
  Rasterizer raster_;
  VertexHelper vh_;
  std::vector<RasterVertex> vertices_;
};

}  // namespace

void CanvasRenderPass::Draw(PixelTarget target, const Camera* camera) {
  Player* player = Player::TryInstance();
  if (!player) return;
  std::vector<DrawList> lists;
  for (const auto& root : player->AllRootObjects()) Collect(root, {}, lists);
  std::erase_if(lists, [&](const DrawList& l) { return !l.root || !GoesTo(*l.root, camera); });
  std::stable_sort(lists.begin(), lists.end(), [](const DrawList& a, const DrawList& b) {
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  // Root canvases cover the picture they draw into.
  for (const auto& l : lists) {
    if (l.canvas != l.root) continue;
    if (auto rt = l.object->GetComponent<RectTransform>()) {
      rt->sizeDelta = {static_cast<float>(target.width), static_cast<float>(target.height)};
      if (auto t = l.object->transform()) t->localPosition = {target.width * rt->pivot.x, target.height * rt->pivot.y, 0};
    }
  }
  ListPainter painter(target);
  for (const auto& l : lists) painter.Paint(l.object, std::nullopt, true);
}

}  // namespace engine
