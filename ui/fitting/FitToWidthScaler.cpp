/*
 * Awake finds the object's own rect and, unless one is set, the target; Apply needs both and turns
 * their widths into one uniform scale.
 */
#include "ui/fitting/FitToWidthScaler.h"

#include <algorithm>

#include "engine/NullReferenceError.h"
#include "engine/ui/Canvas.h"
#include "ui/fitting/ScreenFitting.h"

namespace ui {

void FitToWidthScaler::Awake() {
  Own = engine::RefCast<engine::RectTransform>(transform());
  if (!Target)
    if (auto canvas = fitting::InSelfOrParents<engine::Canvas>(*this)) Target = canvas->rectTransform();
}

void FitToWidthScaler::Apply() {
  auto target = Target.lock();
  auto own = Own.lock();
  if (!target) throw engine::NullReferenceError("FitToWidthScaler: no target area and no canvas above");
  if (!own) throw engine::NullReferenceError("FitToWidthScaler: its object has no RectTransform");
  const float ownWidth = own->rect().width;
  // A target 1000 wide with factor 0.9 and an own width of 1200 gives 0.75. The rect's width
  // excludes the object's own scale, so applying again does not shrink it further.
  const float scale = ownWidth == 0 ? 1.0f : std::min(1.0f, target->rect().width * WidthFactor / ownWidth);
  own->SetLocalScale({scale, scale, 1});
}

}  // namespace ui
