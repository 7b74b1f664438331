/*
 * Runs layout over trees of rect transforms, finishing widths before heights are calculated.
 * Calculate visits children before their parent, since a group sums up its children's sizes;
 * Control visits the parent first, since its children are placed inside the rect it has settled
 * on. RebuildAll repeats this for each enabled root canvas, and EnsureInstalled hooks it into the
 * canvas update.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

namespace {

struct LayoutStepState {
  bool installed = false;
};

// The enabled components of an active object that are T, held while they run.
template <class T>
std::vector<std::pair<std::shared_ptr<Component>, T*>> Enabled(const GameObject& go) {
  std::vector<std::pair<std::shared_ptr<Component>, T*>> out;
  for (const auto& c : go.components()) {
    // The layout interfaces do not derive from Component, so a dynamic cast finds them. A
    // component that is no Behaviour has no enabled flag and counts as enabled.
    auto* t = dynamic_cast<T*>(c.get());
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (t && !c->IsDestroyed() && (!b || b->enabled())) out.emplace_back(c, t);
  }
  return out;
}

// Returns a snapshot of owning pointers, so a callback that changes the hierarchy does not disturb
// the caller's loop.
std::vector<std::shared_ptr<RectTransform>> ActiveRectChildren(const RectTransform& rect) {
  std::vector<std::shared_ptr<RectTransform>> out;
  for (int i = 0; i < rect.childCount(); ++i) {
    auto child = std::dynamic_pointer_cast<RectTransform>(rect.GetChild(i).lock());
    if (!child) continue;
    if (auto go = child->gameObject(); go && go->activeInHierarchy()) out.push_back(child);
  }
  return out;
}

template <class Action>
void Calculate(const RectTransform& rect, const Action& action) {
  for (const auto& child : ActiveRectChildren(rect)) Calculate(*child, action);
  if (auto go = rect.gameObject())
    for (auto& [hold, element] : Enabled<ILayoutElement>(*go)) action(*element);
}

template <class Action>
void Control(const RectTransform& rect, const Action& action) {
  if (auto go = rect.gameObject()) {
    auto controllers = Enabled<ILayoutController>(*go);
    // An object's own size is settled before its group places children by it.
    for (auto& [hold, c] : controllers)
      if (c->isSelfController()) action(*c);
    for (auto& [hold, c] : controllers)
      if (!c->isSelfController()) action(*c);
  }
  for (const auto& child : ActiveRectChildren(rect)) Control(*child, action);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  auto hold = root.shared_from_this();  // a component's message may destroy the root meanwhile
  auto go = root.gameObject();
  if (!go || !go->activeInHierarchy()) return;
  Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
  Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
  Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::RebuildAll() {
  for (auto& canvas : Canvas::AllEnabled()) {
    auto c = canvas.lock();
    // Nested canvases are skipped because the walk from their root descends through active rect
    // children.
    if (!c || !c->isRootCanvas()) continue;
    if (auto rt = c->rectTransform().lock()) ForceRebuildLayoutImmediate(*rt);
  }
}

void LayoutRebuilder::EnsureInstalled() {
  auto& state = Player::Instance().Extension<LayoutStepState>();
  // Each group calls this when enabled; the flag makes repeat calls do nothing.
  if (state.installed) return;
  state.installed = true;
  CanvasUpdate::SetStep("layout", CanvasUpdate::Order::Layout, [] { RebuildAll(); });
}

}  // namespace engine
