#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void ContentSizeFitter::OnEnable() { LayoutRebuilder::EnsureInstalled(); }

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  auto rt = RefCast<RectTransform>(transform());
  if (fit == FitMode::Unconstrained || !rt) return;
  float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace engine
