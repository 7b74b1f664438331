#pragma once
// The UI scaler's reference resolution: the screen size a canvas's layout was designed for.
// Only the setting is kept here; the scaling step itself (the canvas's scale factor from the
// screen against this size) belongs with the layout work.
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class CanvasScaler : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CanvasScaler";
  std::string_view TypeName() const override { return kTypeName; }

  Vector2 referenceResolution{800, 600};
};

}  // namespace engine
