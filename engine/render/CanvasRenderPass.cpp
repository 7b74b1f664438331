/*
 * Draws the canvases of one camera in two walks over the object hierarchy. Collect records where
 * each draw list starts; Draw drops the lists of other cameras, sorts the rest, sizes the root
 * canvases and hands each list to one ListPainter, which walks its objects and feeds their meshes
 * to the rasterizer. Both walks must agree on where a list begins: a nested canvas that overrides
 * sorting is collected by the first and passed over by the second, or it would be drawn twice.
 * Sizing comes before painting because vertices and clips are read from the transforms.
 */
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

Matrix4x4 MappingOf(const GameObject& go) {
  auto t = go.transform();
  return t ? t->localToWorldMatrix() : Matrix4x4::identity();
}

// Pixels whose centres fall inside the rect's screen bounds.
ClipRect ClipOf(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  // Rotation or a negative scale can put any corner at any extreme, so all four are compared.
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& v : c) {
    x0 = std::min<double>(x0, v.x);
    x1 = std::max<double>(x1, v.x);
    y0 = std::min<double>(y0, v.y);
    y1 = std::max<double>(y1, v.y);
  }
  // The same rounding serves both ends, the upper one exclusive: 10.4 to 20.6 gives 10 and 21, so
  // pixels 10 to 20, with centres 10.5 to 20.5. The clamp keeps huge values within int.
  auto px = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e8, 1e8)); };
  return {px(x0), px(y0), px(x1), px(y1)};
}

// Rects that do not meet give a minimum past the maximum (0..10 with 20..30 gives 20..10), which
// the rasterizer takes as nothing to draw.
ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
  return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax), std::min(a.yMax, b.yMax)};
}

// A disabled canvas counts as none: what lies below it joins the enclosing list, or may start root
// canvases of its own.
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
      // The outer root is kept, so a nested list follows that root's camera and render mode while
      // sorting by its own canvas.
      lists.push_back({go, canvas, root, lists.size()});
    }
  }
  auto t = go->transform();
  if (!t) return;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto child = t->GetChild(i)) Collect(child->gameObject(), nextRoot, lists);
}

// A root screen-space canvas covers the picture it draws into, as an overlay canvas covers the screen.
void Cover(Canvas& canvas, int width, int height) {
  if (canvas.renderMode == RenderMode::ScreenSpaceOverlay) {
    canvas.FitToScreen(width, height);
    return;
  }
  auto rt = canvas.rectTransform();
  if (!rt || canvas.renderMode == RenderMode::WorldSpace) return;  // a world canvas keeps its own rect
  // Size is divided by the scale that the transform multiplies back: a 1920 pixel picture at scale
  // 2 gives a rect 960 wide, drawn 1920 wide.
  const float scale = canvas.scaleFactor();
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({width / scale, height / scale});
  rt->SetLocalRotation({});
  rt->SetLocalScale({scale, scale, scale});
  rt->SetPosition({width / 2.0f, height / 2.0f, 0});
}

bool GoesTo(const Canvas& root, const Camera* camera) {
  // An overlay canvas ignores whatever worldCamera it holds, so it matches the null camera alone.
  const Camera* named = root.renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : root.worldCamera.get();
  return named == camera;
}

class ListPainter {
 public:
  explicit ListPainter(PixelTarget target) : target_(target), raster_(target) {}

  // The clip is passed by value, so a mask narrows its own subtree and leaves siblings alone.
  // listRoot exempts the starting object from the override test, without which a nested list would
  // return before drawing anything.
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
      // Set before the attempt, so a graphic that is culled or throws still keeps the fallback
      // below from drawing the renderer's mesh.
      drewGraphic = true;
      try {
        graphic->PopulateMesh(vh_);
        // The renderer's mesh object is refilled in place when there is one; several graphics on
        // one object share it in turn, each drawn before the next overwrites it.
        auto mesh = renderer && renderer->GetMesh() ? renderer->GetMesh() : std::make_shared<Mesh>();
        vh_.FillMesh(*mesh);
        auto texture = graphic->mainTexture();
        if (renderer) {
          renderer->SetMesh(mesh);
          renderer->SetMaterial(graphic->material(), texture);
          // Culling is tested after the renderer has its new mesh and material, so these stay
          // current while hidden.
          if (renderer->cull) continue;
        }
        DrawMesh(go, *mesh, *graphic->material(), texture.get(), clip, graphic->stateTint());
      } catch (const std::exception& e) {
        Debug::LogException(e, graphic.get());
      }
    }
    // With no enabled graphic, a mesh set directly on the renderer is drawn, without a state tint.
    if (!drewGraphic && renderer && renderer->GetMesh() && !renderer->cull) {
      const auto& material = renderer->GetMaterial() ? renderer->GetMaterial() : Graphic::defaultGraphicMaterial();
      DrawMesh(go, *renderer->GetMesh(), *material, renderer->texture().get(), clip);
    }
  }

  // `stateTint`: a control's tint over its graphic, multiplied with the material's colour.
  void DrawMesh(const GameObject& go, const Mesh& mesh, const Material& material, const Texture2D* texture,
                const std::optional<ClipRect>& clip, const Color& stateTint = Color::White()) {
    const Matrix4x4 m = MappingOf(go);
    // The buffer is a member so that its storage is reused from mesh to mesh.
    vertices_.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      RasterVertex& v = vertices_[i];
      const Vector3 world = m.MultiplyPoint3x4(mesh.vertices[i]);
      v.x = world.x;
      v.y = world.y;
      // Tested per index, so a colour or UV array shorter than the vertices is never read past its
      // end.
      v.color = i < mesh.colors32.size() ? mesh.colors32[i] : Color32{255, 255, 255, 255};
      const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
      v.u = uv.x;
      v.v = uv.y;
    }
    DrawStyle style;
    style.texture = material.mainTexture ? material.mainTexture.get() : texture;
    style.clip = clip;
    const Color& mc = material.color;
    style.tint = ToColor32({mc.r * stateTint.r, mc.g * stateTint.g, mc.b * stateTint.b, mc.a * stateTint.a});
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
    // Lists of all roots compare together, so a nested list of order -1 draws before its own root
    // of order 0.
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  // Runs after the filter, so canvases of other cameras are not resized to this picture; nested
  // lists keep their own rects.
  for (const auto& l : lists)
    if (l.canvas == l.root) Cover(*l.canvas, target.width, target.height);
  ListPainter painter(target);
  // Each list starts unclipped: a mask above a nested canvas that overrides sorting does not reach
  // it.
  for (const auto& l : lists) painter.Paint(l.object, std::nullopt, true);
}

}  // namespace engine
