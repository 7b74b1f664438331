#include "engine/ui/LayoutUtility.h"

#include <limits>

#include "engine/GameObject.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

namespace {
template <class Get>
float LayoutProperty(const RectTransform& rect, Get get, float fallback) {
  auto go = rect.gameObject();
  if (!go) return fallback;
  float value = fallback;
  int best = std::numeric_limits<int>::min();
  for (const auto& c : go->components()) {
    auto* element = dynamic_cast<const ILayoutElement*>(c.get());
    auto* behaviour = dynamic_cast<const Behaviour*>(c.get());
    if (!element || c->IsDestroyed() || (behaviour && !behaviour->enabled())) continue;
    float v = get(*element);
    if (!(v >= 0)) continue;
    int priority = element->elementPriority();
    if (priority > best) {
      value = v;
      best = priority;
    } else if (priority == best && v > value) {
      value = v;
    }
  }
  return value;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.minSize(axis); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  float min = GetMinSize(rect, axis);
  float preferred = LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.preferredSize(axis); }, 0);
  return preferred > min ? preferred : min;
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.flexibleSize(axis); }, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  auto go = rect.gameObject();
  if (!go) return false;
  for (const auto& e : go->GetComponents<LayoutElement>())
    if (e->enabled() && e->ignoreLayout) return true;
  return false;
}

}  // namespace engine
