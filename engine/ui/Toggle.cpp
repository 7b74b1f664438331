#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace engine {

// ---- Toggle ----

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  if (auto g = group_.lock(); g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(*this, notify);
    }
  }
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(const Ref<ToggleGroup>& group) {
  if (auto old = group_.lock()) old->UnregisterToggle(*this);
  group_ = group;
  auto g = group_.lock();
  if (!g || !isActiveAndEnabled()) return;
  g->RegisterToggle(*this);
  if (isOn_) g->NotifyToggleOn(*this);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (auto g = group_.lock()) {
    g->RegisterToggle(*this);
    if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(*this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (auto g = group_.lock()) g->UnregisterToggle(*this);
  Selectable::OnDisable();
}

void Toggle::ShowGraphic() {
  if (auto g = graphic.lock()) g->SetEnabled(isOn_);
}

// ---- ToggleGroup ----

std::vector<Ref<Toggle>> ToggleGroup::Live() const {
  std::vector<Ref<Toggle>> out;
  for (const auto& t : toggles_)
    if (t) out.push_back(t);
  return out;
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  for (const auto& t : toggles_)
    if (t.get() == &toggle) return;
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
  toggles_.push_back(Ref<Toggle>::FromRaw(&toggle));
}

void ToggleGroup::UnregisterToggle(const Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

size_t ToggleGroup::toggleCount() const { return Live().size(); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  auto live = Live();
  bool member = false;
  for (const auto& t : live) member = member || t.get() == &toggle;
  if (!member)
    throw ToggleNotInGroupError("Toggle " + toggle.name() + " is not part of ToggleGroup " + name());
  for (const auto& t : live) {
    if (t.get() == &toggle) continue;
    if (notify)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (const auto& t : Live())
    if (t->isOn()) return true;
  return false;
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
  std::vector<Ref<Toggle>> out;
  for (const auto& t : Live())
    if (t->isOn()) out.push_back(t);
  return out;
}

Ref<Toggle> ToggleGroup::GetFirstActiveToggle() const {
  auto on = ActiveToggles();
  return on.empty() ? Ref<Toggle>() : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool allowed = allowSwitchOff;
  allowSwitchOff = true;
  for (const auto& t : Live()) {
    if (notify)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
  auto live = Live();
  if (!allowSwitchOff && !AnyTogglesOn() && !live.empty()) {
    live.front()->SetIsOn(true);
    NotifyToggleOn(*live.front().get());
  }
  auto on = ActiveToggles();
  if (on.size() > 1) {
    auto first = GetFirstActiveToggle();
    for (const auto& t : on)
      if (t != first) t->SetIsOn(false);
  }
}

}  // namespace engine
