#pragma once
// The scene's event system object: the input settings the pointer events use. The first one
// enabled becomes current until it is disabled.
#include "engine/Behaviour.h"

namespace engine {

class EventSystemBehaviour : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "EventSystem";
  std::string_view TypeName() const override { return kTypeName; }

  // Pixels a pointer must move before a press becomes a drag.
  int pixelDragThreshold = 10;

  // The current event system, or null.
  static Ref<EventSystemBehaviour> current();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
