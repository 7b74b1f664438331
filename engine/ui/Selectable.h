#pragma once
// The base of the UI's controls (buttons, toggles, scroll bars): whether the control takes
// input (`interactable`), and the colour its target graphic shows for the control's state:
// normal, highlighted (the pointer is over it), pressed (held down on it) or disabled (not
// interactable). The state colour, times the block's multiplier, becomes the target graphic's
// state tint when the state changes, without a fade: it is multiplied into the graphic's own
// colour when drawn, and the normal tint is white.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/EventSystem.h"
#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  static constexpr std::string_view kTypeName = "Selectable";
  std::string_view TypeName() const override { return kTypeName; }

  enum class Transition { None = 0, ColorTint = 1 };
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

  // The graphic that shows the state; the object's own graphic when none is set at Awake.
  Ref<Graphic> targetGraphic;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("targetGraphic", &Selectable::targetGraphic),
                Field("interactable", &Selectable::interactable, &Selectable::SetInteractable));
  }
  // Interactable (and so able to take clicks, drags and value changes from the pointer).
  virtual bool IsInteractable() const { return interactable_; }
  SelectionState currentSelectionState() const;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool isPointerDown() const { return pointerDown_; }
  // Shows the current state on the target graphic.
  void ApplyState();

 private:
  bool interactable_ = true;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

}  // namespace engine
