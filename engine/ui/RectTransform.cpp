#include "engine/ui/RectTransform.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

void RectTransform::GetWorldCorners(std::span<Vector3> corners) const {
  if (corners.size() < 4) {
    Debug::LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.", this);
    return;
  }
  auto t = transform();
  if (!t) return;
  Vector3 origin = t->position();
  Vector3 scale{1, 1, 1};
  for (auto p = t; p; p = p->parent()) scale = scale * p->localScale;
  float left = -pivot.x * sizeDelta.x, bottom = -pivot.y * sizeDelta.y;
  float right = left + sizeDelta.x, top = bottom + sizeDelta.y;
  const Vector3 local[4] = {{left, bottom, 0}, {left, top, 0}, {right, top, 0}, {right, bottom, 0}};
  for (int i = 0; i < 4; ++i) corners[i] = origin + scale * local[i];
}

}  // namespace engine
