#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiRaycast.h"

namespace engine {

namespace {
Ref<RectTransform> ContainerOf(const Ref<RectTransform>& handle) {
  return handle ? RefCast<RectTransform>(handle->parent()) : Ref<RectTransform>();
}
// A screen point in a rect transform's local space (overlay canvases: world space is screen pixels).
Vector2 LocalPoint(const RectTransform& rt, Vector2 screen) {
  Vector3 local = rt.InverseTransformPoint({screen.x, screen.y, 0});
  return {local.x, local.y};
}
}  // namespace

void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

float Scrollbar::Stepped(float v) const {
  v = Mathf::Clamp01(v);
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  return v;
}

float Scrollbar::value() const { return Stepped(value_); }

void Scrollbar::Set(float v, bool notify) {
  float before = value();
  value_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v);
  if (before == value()) return;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value());
}

void Scrollbar::SetSize(float s) {
  size_ = std::isnan(s) ? 0.0f : Mathf::Clamp01(s);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
  steps_ = std::clamp(steps, 0, 11);
  Set(value_, true);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  auto handle = handleRect.lock();
  if (!handle) return;
  int a = axis();
  Vector2 min{0, 0}, max{1, 1};
  float movement = value() * (1 - size_);
  if (reversed()) {
    min[a] = 1 - movement - size_;
    max[a] = 1 - movement;
  } else {
    min[a] = movement;
    max[a] = movement + size_;
  }
  handle->SetAnchorMin(min);
  handle->SetAnchorMax(max);
}

bool Scrollbar::Draggable(const PointerEventData& e) const {
  return isActiveAndEnabled() && IsInteractable() && e.button == InputButton::Left && handleRect &&
         ContainerOf(handleRect);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  if (!Draggable(eventData)) return;
  offset_ = {};
  auto handle = handleRect.lock();
  // Grabbing the handle off its centre keeps that grip while dragging.
  if (RectContainsScreenPoint(*handle, eventData.pressPosition))
    offset_ = LocalPoint(*handle, eventData.pressPosition) - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (!Draggable(eventData)) return;
  UpdateDrag(eventData.position);
}

void Scrollbar::UpdateDrag(Vector2 screenPosition) {
  auto handle = handleRect.lock();
  auto container = ContainerOf(handleRect).lock();
  Rect area = container->rect();
  Vector2 cursor = LocalPoint(*container, screenPosition);
  Vector2 centre = cursor - offset_ - area.position();
  Vector2 corner = centre - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
  int a = axis();
  float remaining = (a == 0 ? area.width : area.height) * (1 - size_);
  if (remaining <= 0) return;
  float share = corner[a] / remaining;
  SetValue(reversed() ? 1 - share : share);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine
