#include "engine/EventSystem.h"

#include <array>
#include <utility>

#include "engine/Player.h"

namespace engine {

namespace {

constexpr std::array<std::pair<PointerEventType, std::string_view>, 10> kNames{{
    {PointerEventType::PointerEnter, "PointerEnter"},
    {PointerEventType::PointerExit, "PointerExit"},
    {PointerEventType::PointerDown, "PointerDown"},
    {PointerEventType::PointerUp, "PointerUp"},
    {PointerEventType::PointerClick, "PointerClick"},
    {PointerEventType::InitializePotentialDrag, "InitializePotentialDrag"},
    {PointerEventType::BeginDrag, "BeginDrag"},
    {PointerEventType::Drag, "Drag"},
    {PointerEventType::EndDrag, "EndDrag"},
    {PointerEventType::Drop, "Drop"},
}};

// Calls the handler method of `type` when the component implements it; false otherwise.
template <class F>
bool Dispatch(Component& c, PointerEventType type, F&& call) {
  switch (type) {
    case PointerEventType::PointerEnter: return call(dynamic_cast<IPointerEnterHandler*>(&c), &IPointerEnterHandler::OnPointerEnter);
    case PointerEventType::PointerExit: return call(dynamic_cast<IPointerExitHandler*>(&c), &IPointerExitHandler::OnPointerExit);
    case PointerEventType::PointerDown: return call(dynamic_cast<IPointerDownHandler*>(&c), &IPointerDownHandler::OnPointerDown);
    case PointerEventType::PointerUp: return call(dynamic_cast<IPointerUpHandler*>(&c), &IPointerUpHandler::OnPointerUp);
    case PointerEventType::PointerClick: return call(dynamic_cast<IPointerClickHandler*>(&c), &IPointerClickHandler::OnPointerClick);
    case PointerEventType::InitializePotentialDrag:
      return call(dynamic_cast<IInitializePotentialDragHandler*>(&c), &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    case PointerEventType::BeginDrag: return call(dynamic_cast<IBeginDragHandler*>(&c), &IBeginDragHandler::OnBeginDrag);
    case PointerEventType::Drag: return call(dynamic_cast<IDragHandler*>(&c), &IDragHandler::OnDrag);
    case PointerEventType::EndDrag: return call(dynamic_cast<IEndDragHandler*>(&c), &IEndDragHandler::OnEndDrag);
    case PointerEventType::Drop: return call(dynamic_cast<IDropHandler*>(&c), &IDropHandler::OnDrop);
  }
  return false;
}

bool Implements(Component& c, PointerEventType type) {
  return Dispatch(c, type, [](auto* handler, auto) { return handler != nullptr; });
}

double Now() {
  auto* p = Player::TryInstance();
  return p ? p->time().unscaledTime : 0;
}

}  // namespace

PointerEventType EventSystem::TypeFromName(std::string_view name) {
  for (const auto& [type, text] : kNames)
    if (text == name) return type;
  throw UnknownEventError("unknown pointer event '" + std::string(name) + "'");
}

std::string_view EventSystem::NameOf(PointerEventType type) {
  for (const auto& [t, text] : kNames)
    if (t == type) return text;
  return "";
}

bool EventSystem::Handles(const Component& component, PointerEventType type) {
  if (component.IsDestroyed()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(&component); b && !b->isActiveAndEnabled()) return false;
  return Implements(const_cast<Component&>(component), type);
}

bool EventSystem::Execute(GameObject* target, PointerEventType type, const std::shared_ptr<PointerEventData>& data) {
  if (!target || target->IsDestroyed() || !data) return false;
  auto keep = target->shared_from_this();
  auto components = target->components();  // handlers may add or remove components
  bool handled = false;
  for (auto& c : components) {
    if (!Handles(*c, type)) continue;
    handled = true;
    try {
      Dispatch(*c, type, [&](auto* handler, auto method) {
        if (handler) (handler->*method)(*data);
        return handler != nullptr;
      });
    } catch (const std::exception& e) {
      ReportMessageException(e, c.get());
    }
  }
  return handled;
}

Ref<GameObject> EventSystem::GetEventHandler(GameObject* target, PointerEventType type) {
  if (!target || target->IsDestroyed()) return {};
  for (auto tr = target->transform(); tr; tr = tr->parent()) {
    auto go = tr->gameObject();
    if (!go) break;
    for (const auto& c : go->components())
      if (Handles(*c, type)) return go;
  }
  return {};
}

Ref<GameObject> EventSystem::ExecuteHierarchy(GameObject* target, PointerEventType type,
                                              const std::shared_ptr<PointerEventData>& data) {
  auto handler = GetEventHandler(target, type);
  if (!handler || !Execute(handler.get(), type, data)) return {};
  return handler;
}

void EventSystem::Click(GameObject* target, const std::shared_ptr<PointerEventData>& data) {
  if (!target || target->IsDestroyed() || !data) return;
  auto keep = target->shared_from_this();
  data->eligibleForClick = true;
  data->delta = {};
  data->dragging = false;
  data->pressPosition = data->position;
  data->rawPointerPress = Ref<GameObject>::FromRaw(target);
  auto pressed = ExecuteHierarchy(target, PointerEventType::PointerDown, data);
  if (!pressed) pressed = GetEventHandler(target, PointerEventType::PointerClick);
  if (data->clickCount <= 0) data->clickCount = 1;
  data->clickTime = Now();
  data->pointerPress = pressed;

  // The release, over the same object.
  if (auto press = data->pointerPress.get()) Execute(press, PointerEventType::PointerUp, data);
  auto clickHandler = GetEventHandler(target, PointerEventType::PointerClick);
  if (auto press = data->pointerPress; press && press == clickHandler && data->eligibleForClick)
    Execute(press.get(), PointerEventType::PointerClick, data);
  data->eligibleForClick = false;
  data->pointerPress = nullptr;
  data->rawPointerPress = nullptr;
}

void EventSystem::Drag(GameObject* source, GameObject* dropTarget, Vector2 to,
                       const std::shared_ptr<PointerEventData>& data) {
  if (!source || source->IsDestroyed() || !data) return;
  auto keep = source->shared_from_this();
  data->pressPosition = data->position;
  data->pointerDrag = GetEventHandler(source, PointerEventType::Drag);
  if (!data->pointerDrag) return;
  Execute(data->pointerDrag.get(), PointerEventType::InitializePotentialDrag, data);
  Execute(data->pointerDrag.get(), PointerEventType::BeginDrag, data);
  data->dragging = true;
  data->delta = {to.x - data->position.x, to.y - data->position.y};
  data->position = to;
  Execute(data->pointerDrag.get(), PointerEventType::Drag, data);
  if (dropTarget && data->dragging) ExecuteHierarchy(dropTarget, PointerEventType::Drop, data);
  if (data->dragging) Execute(data->pointerDrag.get(), PointerEventType::EndDrag, data);
  data->dragging = false;
  data->pointerDrag = nullptr;
}

}  // namespace engine
