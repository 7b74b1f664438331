#include "engine/ui/UiRaycast.h"

#include <algorithm>
#include <array>

#include "engine/ui/Canvas.h"

namespace engine {

namespace {

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

struct Walk {
  Vector2 point;
  std::vector<RaycastResult>* out;
  int order = 0;
};

void Visit(const GameObject& go, int order, int& depth, Walk& walk) {
  if (!go.activeInHierarchy()) return;
  if (auto canvas = go.GetComponent<Canvas>(); canvas && canvas->enabled()) order = canvas->renderOrder();
  for (const auto& c : go.components()) {
    auto* graphic = dynamic_cast<Graphic*>(c.get());
    if (!graphic || graphic->IsDestroyed() || !graphic->isActiveAndEnabled()) continue;
    const int at = depth++;
    if (!graphic->raycastTarget) continue;
    auto rt = graphic->rectTransform();
    if (!rt || !RectContainsScreenPoint(*rt, walk.point)) continue;
    walk.out->push_back({Ref<GameObject>::FromRaw(const_cast<GameObject*>(&go)),
                         Ref<Graphic>::FromRaw(graphic), order, at, walk.point});
  }
  auto tr = go.transform();
  if (!tr) return;
  for (int i = 0; i < tr->childCount(); ++i)
    if (auto child = tr->GetChild(i))
      if (auto childGo = child->gameObject()) Visit(*childGo, order, depth, walk);
}

}  // namespace

bool RectContainsScreenPoint(const RectTransform& rect, Vector2 p) {
  std::array<Vector3, 4> w;
  rect.GetWorldCorners(w);
  std::array<Vector2, 4> q{{{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}, {w[3].x, w[3].y}}};
  // Inside (or on an edge) when the point is on one side of all four edges; a flat rect holds nothing.
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    float side = Cross(q[i], q[(i + 1) % 4], p);
    anyPositive = anyPositive || side > 0;
    anyNegative = anyNegative || side < 0;
  }
  if (anyPositive && anyNegative) return false;
  return Cross(q[0], q[1], q[2]) != 0;
}

std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) {
  std::vector<RaycastResult> out;
  Walk walk{screenPosition, &out};
  int depth = 0;  // one draw order over every canvas: of two with the same order, the later draws on top
  for (const auto& ref : Canvas::AllEnabled()) {
    auto canvas = ref.lock();
    if (!canvas || !canvas->isRootCanvas()) continue;
    auto go = canvas->gameObject().lock();
    if (!go) continue;
    Visit(*go, canvas->renderOrder(), depth, walk);
  }
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
  return out;
}

}  // namespace engine
