#include "engine/ui/PointerInputModule.h"

#include <vector>

#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/ui/UiRaycast.h"

namespace engine {

namespace {
constexpr double kDoubleClickSeconds = 0.3;

std::vector<Ref<GameObject>> Chain(GameObject* go) {
  std::vector<Ref<GameObject>> out;
  for (auto tr = go ? go->transform() : Ref<Transform>(); tr; tr = tr->parent())
    if (auto g = tr->gameObject()) out.push_back(g);
  return out;
}

bool Contains(const std::vector<Ref<GameObject>>& chain, const Ref<GameObject>& go) {
  for (const auto& g : chain)
    if (g == go) return true;
  return false;
}
}  // namespace

PointerInputModule::PointerInputModule() : data_(std::make_shared<PointerEventData>()) {}

void PointerInputModule::Process(int dragThreshold) {
  Vector3 mouse = Input::mousePosition();
  Vector2 position{mouse.x, mouse.y};
  data_->delta = seen_ ? position - data_->position : Vector2{};
  data_->position = position;
  data_->button = InputButton::Left;
  seen_ = true;

  auto hits = RaycastAll(position);
  Ref<GameObject> over = hits.empty() ? Ref<GameObject>() : hits.front().gameObject;

  if (Input::GetMouseButtonDown(0)) Press(over.get());
  if (Input::GetMouseButtonUp(0)) Release(over.get());
  EnterAndExit(over.get());
  if (Input::GetMouseButton(0)) DragStep(dragThreshold);
}

void PointerInputModule::Press(GameObject* over) {
  auto& d = *data_;
  d.Reset();
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  auto pressed = EventSystem::ExecuteHierarchy(over, PointerEventType::PointerDown, data_);
  if (!pressed) pressed = EventSystem::GetEventHandler(over, PointerEventType::PointerClick);
  const double now = Time::unscaledTime();
  if (pressed && pressed == lastPress_ && now - d.clickTime < kDoubleClickSeconds)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  lastPress_ = pressed;
  d.pointerPress = pressed;
  d.rawPointerPress = over ? Ref<GameObject>::FromRaw(over) : Ref<GameObject>();
  d.pointerDrag = EventSystem::GetEventHandler(over, PointerEventType::Drag);
  if (d.pointerDrag) EventSystem::Execute(d.pointerDrag.get(), PointerEventType::InitializePotentialDrag, data_);
}

void PointerInputModule::Release(GameObject* over) {
  auto& d = *data_;
  if (auto press = d.pointerPress) EventSystem::Execute(press.get(), PointerEventType::PointerUp, data_);
  auto clickHandler = EventSystem::GetEventHandler(over, PointerEventType::PointerClick);
  if (d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick)
    EventSystem::Execute(d.pointerPress.get(), PointerEventType::PointerClick, data_);
  else if (d.dragging && over)
    EventSystem::ExecuteHierarchy(over, PointerEventType::Drop, data_);
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  if (d.pointerDrag && d.dragging) EventSystem::Execute(d.pointerDrag.get(), PointerEventType::EndDrag, data_);
  d.dragging = false;
  d.pointerDrag = nullptr;
}

void PointerInputModule::EnterAndExit(GameObject* over) {
  auto& d = *data_;
  Ref<GameObject> now = over ? Ref<GameObject>::FromRaw(over) : Ref<GameObject>();
  if (now == d.pointerEnter) return;
  auto oldChain = Chain(d.pointerEnter.get());
  auto newChain = Chain(over);
  // Exit what the pointer left, deepest first; enter what it reached, deepest first; the
  // shared ancestors stay entered.
  for (const auto& g : oldChain)
    if (!Contains(newChain, g)) EventSystem::Execute(g.get(), PointerEventType::PointerExit, data_);
  d.pointerEnter = now;
  for (const auto& g : newChain)
    if (!Contains(oldChain, g)) EventSystem::Execute(g.get(), PointerEventType::PointerEnter, data_);
}

void PointerInputModule::DragStep(int dragThreshold) {
  auto& d = *data_;
  if (!d.pointerDrag || (d.delta.x == 0 && d.delta.y == 0)) return;
  if (!d.dragging) {
    Vector2 moved = d.position - d.pressPosition;
    float threshold = static_cast<float>(dragThreshold);
    if (d.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    EventSystem::Execute(d.pointerDrag.get(), PointerEventType::BeginDrag, data_);
    d.dragging = true;
  }
  if (d.pointerPress != d.pointerDrag) {
    if (auto press = d.pointerPress) EventSystem::Execute(press.get(), PointerEventType::PointerUp, data_);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  if (d.pointerDrag) EventSystem::Execute(d.pointerDrag.get(), PointerEventType::Drag, data_);
}

}  // namespace engine
