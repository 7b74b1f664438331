#pragma once
// The UI toggle: an on/off selectable that flips on a left click and raises onValueChanged with
// the new state. Its `graphic` (a check mark) is shown only while it is on. In a ToggleGroup,
// turning one toggle on turns the group's others off, and a group that does not allow switching
// off keeps its last toggle on.
#include "engine/UnityEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  static constexpr std::string_view kTypeName = "Toggle";
  std::string_view TypeName() const override { return kTypeName; }

  UnityEvent<bool> onValueChanged;
  // Shown (enabled) while on, hidden while off.
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  // Sets the state and raises onValueChanged when it changed.
  void SetIsOn(bool on) { Set(on, true); }
  // Sets the state (and the group's) without raising any value-changed event.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  Ref<ToggleGroup> group() const { return group_; }
  // Leaves the old group and joins the new one (null: none); a toggle that is on and active
  // turns the new group's others off.
  void SetGroup(const Ref<ToggleGroup>& group);

  // Serialised: what prefabs set (isOn without an event) and scripts read and write.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("graphic", &Toggle::graphic),
                Field("isOn", &Toggle::isOn, &Toggle::SetIsOn).LoadedBy(&Toggle::SetIsOnWithoutNotify),
                Field("group", &Toggle::group, &Toggle::SetGroup));
  }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace engine
