#pragma once
// A set of toggles of which at most one is on: turning one on turns the others off. Unless
// allowSwitchOff is set, the one that is on cannot be switched off by the pointer, and when the
// group (re)starts with none on, its first toggle is turned on.
#include <stdexcept>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/Toggle.h"

namespace engine {

// NotifyToggleOn was given a toggle that is not registered with the group.
class ToggleNotInGroupError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class ToggleGroup : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ToggleGroup";
  std::string_view TypeName() const override { return kTypeName; }

  bool allowSwitchOff = false;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() { return fields::List(fields::Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)); }

  // Turns every other toggle of the group off (raising their events when `notify`); throws
  // ToggleNotInGroupError for a toggle the group does not hold.
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  bool AnyTogglesOn() const;
  // The group's toggles that are on, in the order they joined.
  std::vector<Ref<Toggle>> ActiveToggles() const;
  Ref<Toggle> GetFirstActiveToggle() const;
  // Turns every toggle off, even when switching off is not allowed.
  void SetAllTogglesOff(bool notify = true);
  // With switching off not allowed: turns the first toggle on when none is, and leaves only
  // one on when several are.
  void EnsureValidState();

  // Toggle's side: joining and leaving.
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(const Toggle& toggle);
  size_t toggleCount() const;

  void Start() override { EnsureValidState(); }
  void OnEnable() override { EnsureValidState(); }

 private:
  std::vector<Ref<Toggle>> Live() const;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
