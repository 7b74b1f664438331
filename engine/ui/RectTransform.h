#pragma once
// The rectangle of a UI element: a size and a pivot placed by the object's transform.
#include <span>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Transform.h"

namespace engine {

class RectTransform : public Component {
 public:
  static constexpr std::string_view kTypeName = "RectTransform";
  std::string_view TypeName() const override { return kTypeName; }

  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  // The rectangle's corners in world space: bottom left, top left, top right, bottom right
  // (translation and scale of the hierarchy, as Transform::position). With fewer than 4
  // elements it logs an error and fills nothing.
  void GetWorldCorners(std::span<Vector3> corners) const;
};

}  // namespace engine
