// PointerEventData (PointerEventData.New(), fields read and written, data:Use()), the event
// names (PointerEventType.PointerClick or the text "PointerClick") and EventSystem's calls that
// raise events on an object: EventSystem.Execute(go, type[, data]), EventSystem.Click(go[, data]),
// EventSystem.Drag(source, dropTarget, to[, data]). A missing data object is a new one.
#include <memory>
#include <optional>

#include "engine/EventSystem.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
using engine::EventSystem;
using engine::GameObject;
using engine::PointerEventData;
using engine::PointerEventType;
using engine::Ref;
using DataArg = std::optional<std::shared_ptr<PointerEventData>>;

std::shared_ptr<PointerEventData> DataOrNew(const DataArg& data) {
  if (data && *data) return *data;
  return std::make_shared<PointerEventData>();
}

PointerEventType TypeOf(double number) {
  int n = static_cast<int>(number);
  if (n < 0 || n > static_cast<int>(PointerEventType::Drop) || n != number)
    throw engine::UnknownEventError("unknown pointer event number " + std::to_string(number));
  return static_cast<PointerEventType>(n);
}
}  // namespace

void RegisterEventSystem(ScriptState& state) {
  using engine::InputButton;
  Class<PointerEventData>(state, "PointerEventData")
      .Constructor<>()
      .Variable("position", &PointerEventData::position)
      .Variable("delta", &PointerEventData::delta)
      .Variable("pressPosition", &PointerEventData::pressPosition)
      .Variable("button", &PointerEventData::button)
      .Variable("pointerId", &PointerEventData::pointerId)
      .Variable("clickCount", &PointerEventData::clickCount)
      .Variable("clickTime", &PointerEventData::clickTime)
      .Variable("eligibleForClick", &PointerEventData::eligibleForClick)
      .Variable("dragging", &PointerEventData::dragging)
      .Variable("useDragThreshold", &PointerEventData::useDragThreshold)
      .Variable("pointerEnter", &PointerEventData::pointerEnter)
      .Variable("pointerPress", &PointerEventData::pointerPress)
      .Variable("rawPointerPress", &PointerEventData::rawPointerPress)
      .Variable("pointerDrag", &PointerEventData::pointerDrag)
      .ReadOnly("used", &PointerEventData::used)
      .Method("Use", &PointerEventData::Use)
      .Method("Reset", &PointerEventData::Reset);
  Enum<InputButton>(state, "InputButton")
      .Value("Left", InputButton::Left)
      .Value("Right", InputButton::Right)
      .Value("Middle", InputButton::Middle);
  auto types = Enum<PointerEventType>(state, "PointerEventType");
  for (int i = 0; i <= static_cast<int>(PointerEventType::Drop); ++i) {
    auto t = static_cast<PointerEventType>(i);
    types.Value(EventSystem::NameOf(t), t);
  }
  Module(state, "EventSystem")
      .Function("Execute",
                [](Ref<GameObject> go, std::string_view type, DataArg data) {
                  return EventSystem::Execute(go.get(), EventSystem::TypeFromName(type), DataOrNew(data));
                })
      .Function("Execute",
                [](Ref<GameObject> go, double type, DataArg data) {
                  return EventSystem::Execute(go.get(), TypeOf(type), DataOrNew(data));
                })
      .Function("ExecuteHierarchy",
                [](Ref<GameObject> go, std::string_view type, DataArg data) {
                  return EventSystem::ExecuteHierarchy(go.get(), EventSystem::TypeFromName(type), DataOrNew(data));
                })
      .Function("GetEventHandler",
                [](Ref<GameObject> go, std::string_view type) {
                  return EventSystem::GetEventHandler(go.get(), EventSystem::TypeFromName(type));
                })
      .Function("Click", [](Ref<GameObject> go, DataArg data) { EventSystem::Click(go.get(), DataOrNew(data)); })
      .Function("Drag", [](Ref<GameObject> source, Ref<GameObject> dropTarget, engine::Vector2 to, DataArg data) {
        EventSystem::Drag(source.get(), dropTarget.get(), to, DataOrNew(data));
      });
}

}  // namespace luakit::bind
