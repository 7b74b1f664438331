/*
 * The rect transform is looked up once, but its scale is read afresh on each call, so later
 * changes to it are seen.
 */
#include "ui/fitting/ScaleReference.h"

#include "engine/NullReferenceError.h"

namespace ui {

void ScaleReference::Awake() { ScaleTransform = engine::RefCast<engine::RectTransform>(transform()); }

engine::Vector2 ScaleReference::GetScale() const {
  auto t = ScaleTransform.lock();
  if (!t) throw engine::NullReferenceError("ScaleReference: no RectTransform to read the scale of");
  engine::Vector3 s = t->localScale();
  return {s.x, s.y};
}

}  // namespace ui
