#pragma once
// The UI button: a selectable that raises onClick when a left click lands on it while it is
// active and interactable (through the event system, or Press() from code).
#include "engine/UnityEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  static constexpr std::string_view kTypeName = "Button";
  std::string_view TypeName() const override { return kTypeName; }

  UnityEvent<> onClick;

  // A click from code: onClick when active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
