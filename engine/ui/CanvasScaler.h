#pragma once
// Sets the scale factor of the root canvas on its object each frame (the canvas stage's scale
// step, before the canvases take the screen's size): a constant factor, or one from the screen's
// size against a reference resolution. Matching width or height blends the two ratios in log
// space, so a match of 0.5 on a screen twice as wide and equally high as the reference gives
// sqrt(2) rather than 1.5; Expand takes the smaller ratio (the whole reference area stays on
// screen), Shrink the larger. A reference or screen size that is not positive leaves the factor
// as it was (the ratio would be infinite or undefined).
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Math.h"

namespace engine {

class CanvasScaler : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CanvasScaler";
  std::string_view TypeName() const override { return kTypeName; }

  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 width, 1 height
  float referencePixelsPerUnit = 100;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("uiScaleMode", &CanvasScaler::uiScaleMode), Field("scaleFactor", &CanvasScaler::scaleFactor),
                Field("referenceResolution", &CanvasScaler::referenceResolution, Part("x", &Vector2::x),
                      Part("y", &Vector2::y)),
                Field("screenMatchMode", &CanvasScaler::screenMatchMode),
                Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight),
                Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit));
  }

  // The factor for a screen of that size in the current mode (0 when it cannot be computed).
  float ComputeScaleFactor(int screenWidth, int screenHeight) const;
  // Applies the factor to the canvas on this object when that canvas is a root.
  void Handle();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
