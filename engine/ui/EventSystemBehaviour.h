#pragma once
// The scene's event system object: the input settings the pointer events use, and the pointer
// input it turns into events every frame (see PointerInputModule). The first one enabled
// becomes the current one of its player until it is disabled; only the current one reads input.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/UiRaycast.h"

namespace engine {

class EventSystemBehaviour : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "EventSystem";
  std::string_view TypeName() const override { return kTypeName; }

  // Pixels a pointer must move before a press becomes a drag.
  int pixelDragThreshold = 10;

  // The current event system, or null.
  static Ref<EventSystemBehaviour> current();
  // The UI's graphics under a screen point, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) { return engine::RaycastAll(screenPosition); }

  PointerInputModule& inputModule() { return input_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  PointerInputModule input_;
};

}  // namespace engine
