#pragma once
// Snaps a scroll bar to the nearest of five positions (0, 0.25, 0.5, 0.75, 1) when asked: Snap
// picks the target (and logs it at debug level), then every frame smooths the bar's value
// towards it (the engine's critically damped smoothing, 0.2 s, no speed limit) until it is
// within 0.01, when the value lands on the target exactly and snapping stops. A drag of the bar
// that ends on its object asks for a snap.
#include "engine/Behaviour.h"
#include "engine/EventSystem.h"
#include "engine/FieldList.h"
#include "engine/ui/Scrollbar.h"

namespace ui {

class ScrollbarPageSnapper : public engine::Behaviour, public engine::IEndDragHandler {
 public:
  static constexpr std::string_view kTypeName = "ScrollbarPageSnapper";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr float kSmoothTime = 0.2f;
  static constexpr float kLandingDistance = 0.01f;

  engine::Ref<engine::Scrollbar> SnapBar;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("SnapBar", &ScrollbarPageSnapper::SnapBar));
  }
  float SnapTarget = 0;
  bool Snapping = false;
  float SnapVelocity = 0;

  // Chooses the target from the bar's value; nothing without a bar.
  void Snap();

  void Update() override;
  void OnEndDrag(engine::PointerEventData&) override { Snap(); }
};

}  // namespace ui
