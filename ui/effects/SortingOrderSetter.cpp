/*
 * Apply writes Order either to a canvas or down the transform tree, then records the direct child
 * count. LateUpdate compares that count with the current one, so the tree is walked again only
 * after growth, not every frame.
 */
#include "ui/effects/SortingOrderSetter.h"

#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace ui {

void SortingOrderSetter::SetOrder(int32_t order) {
  Order = order;
  Apply();
}

void SortingOrderSetter::Apply() {
  auto go = gameObject().lock();
  if (!go) return;
  if (IsUI) {
    auto canvas = go->GetComponent<engine::Canvas>();
    if (!canvas) canvas = go->AddComponent<engine::Canvas>();
    // A nested canvas follows its parent's sorting unless it overrides it, so the order below
    // depends on this flag.
    canvas->overrideSorting = true;
    canvas->sortingOrder = Order;
  } else if (auto own = transform().lock()) {
    ApplyToHierarchy(*own, true);
  }
  LastChildCount = ChildCount();
}

void SortingOrderSetter::LateUpdate() {
  if (IsUI) return;
  const int32_t now = ChildCount();
  if (now <= LastChildCount) return;
  if (auto own = transform().lock()) ApplyToHierarchy(*own, true);
  LastChildCount = now;
}

void SortingOrderSetter::ApplyToHierarchy(const engine::Transform& node, bool root) {
  auto go = node.gameObject().lock();
  if (!go) return;
  // The root is exempt because it carries this very setter; without the exemption the walk would
  // end before reaching any renderer.
  if (!root && go->GetComponent<SortingOrderSetter>()) return;
  if (auto renderer = go->GetComponent<engine::Renderer>()) renderer->sortingOrder = Order;
  for (int i = 0; i < node.childCount(); ++i)
    if (auto child = node.GetChild(i).lock()) ApplyToHierarchy(*child, false);
}

int32_t SortingOrderSetter::ChildCount() const {
  auto own = transform().lock();
  return own ? own->childCount() : 0;
}

}  // namespace ui
