#pragma once
// Points the canvas scaler on its object at the screen's shape once, at Awake: match width or
// height, matching height (1) on a screen wider than the reference resolution and width (0)
// otherwise, so wide phones keep the design's height and tall or square screens its width.
#include "engine/Behaviour.h"
#include "engine/ui/CanvasScaler.h"

namespace ui {

class CanvasMatchChooser : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CanvasMatchChooser";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::CanvasScaler> Scaler;

  // The match for a screen of that size against the reference: 1 or 0.
  static float ChooseMatch(int screenWidth, int screenHeight, engine::Vector2 reference);
  // Throws engine::NullReferenceError when its object has no CanvasScaler.
  void Apply();
  void Awake() override;
};

}  // namespace ui
