#pragma once
// Sizes a picture so that it covers an area, the way a full-screen background must on any screen
// shape: the scale s is the larger of the area's width over the texture's and the area's height
// over the texture's height corrected by 1080 / 2340 (the design's tall reference), so the
// picture keeps its aspect and is cut rather than letterboxed. The own rect transform gets
// ceil(s x texture size); an optional target gets s as its scale; and the scale of the nearest
// ScaleReference above is undone on the component's own transform. It fits when it starts and
// again one frame later, once layout has settled.
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/FieldList.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/fitting/ScaleReference.h"

namespace ui {

class CoverFitter : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CoverFitter";
  std::string_view TypeName() const override { return kTypeName; }

  // The height correction of the cover choice: the texture's height counts 1080 / 2340 of itself.
  static constexpr float kCorrectionNumerator = 1080.0f;
  static constexpr float kCorrectionDenominator = 2340.0f;

  engine::Ref<engine::RectTransform> Bounds;  // the area; the nearest canvas's when not set
  engine::Ref<engine::Transform> ScaledTarget;
  engine::Ref<ScaleReference> ScaleRef;
  engine::Ref<engine::Transform> CounterTarget;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Bounds", &CoverFitter::Bounds),
                Field("ScaledTarget", &CoverFitter::ScaledTarget));
  }

  // Throws engine::NullReferenceError when the object shows no texture, there are no bounds or
  // no canvas to take them from, or the object has no rect transform. A texture without pixels
  // in one direction leaves everything as it is.
  void Fit();
  // The counter-scale of ScaleRef on CounterTarget; nothing when ScaleRef's scale is about 0.
  void CounterScale();

  void Awake() override;
  void Start() override;

 private:
  engine::Coroutine FitTwice();
};

}  // namespace ui
