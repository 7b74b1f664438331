#include "engine/TrailRenderer.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  std::erase_if(points_, [&](const Point& p) { return now - p.born > time; });
  auto tr = transform();
  if (!emitting || !tr) return;
  Vector3 at = tr->position();
  // A resting object's trail shrinks away: a point comes only from movement.
  if (emitted_ && (at - lastEmitted_).magnitude() < minVertexDistance) return;
  points_.push_back({at, now});
  lastEmitted_ = at;
  emitted_ = true;
}

}  // namespace engine
