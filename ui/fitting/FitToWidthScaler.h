#pragma once
// Shrinks its object, never enlarges it, so that it is no wider than a share of a target area
// (the nearest canvas when none is set): scale = min(1, target width x WidthFactor / own width),
// applied to x and y alike when it starts (its references are taken at Awake). An object of
// zero width keeps scale 1.
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/RectTransform.h"

namespace ui {

class FitToWidthScaler : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "FitToWidthScaler";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::RectTransform> Target;
  float WidthFactor = 1;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Target", &FitToWidthScaler::Target),
                Field("WidthFactor", &FitToWidthScaler::WidthFactor));
  }
  engine::Ref<engine::RectTransform> Own;

  // Throws engine::NullReferenceError when there is no target or its object has no rect transform.
  void Apply();
  void Awake() override;
  void Start() override { Apply(); }
};

}  // namespace ui
