#pragma once
// Marks a parent whose scale a CoverFitter below it undoes: it reports the x and y of its own
// rect transform's local scale (taken at Awake).
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace ui {

class ScaleReference : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ScaleReference";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::RectTransform> ScaleTransform;

  // Throws engine::NullReferenceError when its object has no rect transform.
  engine::Vector2 GetScale() const;
  void Awake() override;
};

}  // namespace ui
