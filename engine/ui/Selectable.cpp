#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

namespace {
Color Tinted(const Color& c, float multiplier) {
  auto channel = [multiplier](float v) { return std::clamp(v * multiplier, 0.0f, 1.0f); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
}  // namespace

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) pointerDown_ = false;
  ApplyState();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyState() {
  if (transition != Transition::ColorTint) return;
  auto graphic = targetGraphic.lock();
  if (!graphic) return;
  const Color* c = &colors.normalColor;
  switch (isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal) {
    case SelectionState::Normal: c = &colors.normalColor; break;
    case SelectionState::Highlighted: c = &colors.highlightedColor; break;
    case SelectionState::Pressed: c = &colors.pressedColor; break;
    case SelectionState::Disabled: c = &colors.disabledColor; break;
  }
  graphic->SetStateTint(Tinted(*c, colors.colorMultiplier));  // the graphic's own colour is kept
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  pointerDown_ = true;
  ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  pointerDown_ = false;
  ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState();
}

void Selectable::Awake() {
  if (targetGraphic) return;
  if (auto go = gameObject().lock()) targetGraphic = go->GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  pointerDown_ = false;
  pointerInside_ = false;
  ApplyState();
}

}  // namespace engine
