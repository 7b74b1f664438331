#pragma once
// Clips what draws below it (its own graphic and its children's) to its rect on screen: the
// axis-aligned bounds of its world corners, intersected with any mask above it.
#include "engine/Behaviour.h"

namespace engine {

class RectMask2D : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "RectMask2D";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
