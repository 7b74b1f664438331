// The UI's controls for scripts: Selectable (targetGraphic, interactable); Button.onClick; Toggle
// (graphic, isOn, onValueChanged, group, SetIsOnWithoutNotify); ToggleGroup (allowSwitchOff,
// NotifyToggleOn, AnyTogglesOn, ActiveToggles, GetFirstActiveToggle, SetAllTogglesOff); Scrollbar
// (handleRect, value, size, numberOfSteps, direction, onValueChanged, SetValueWithoutNotify); their events
// (UnityEvent, UnityEvent_bool, UnityEvent_float); EventSystem.RaycastAll(position).
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"
#include "luakit/bind/UnityEventClass.h"

namespace luakit::bind {

void RegisterSelectables(ScriptState& state) {
  using namespace engine;
  BindUnityEvent<>(state, "UnityEvent");
  BindUnityEvent<bool>(state, "UnityEvent_bool");
  BindUnityEvent<float>(state, "UnityEvent_float");
  BindFields(Class<Selectable>(state, "Selectable").Base<Behaviour>(), Selectable::Fields());
  Class<Button>(state, "Button").Base<Selectable>().ReadOnly("onClick", EventField(&Button::onClick));
  Class<ToggleGroup>(state, "ToggleGroup").Base<Behaviour>();
  BindFields(Class<Toggle>(state, "Toggle").Base<Selectable>(), Toggle::Fields())
      .ReadOnly("onValueChanged", EventField(&Toggle::onValueChanged))
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  BindFields(Class<ToggleGroup>(state, "ToggleGroup"), ToggleGroup::Fields())
      .Method("NotifyToggleOn",
              [](ToggleGroup& g, Ref<Toggle> t, std::optional<bool> notify) {
                if (!t) throw std::invalid_argument("NotifyToggleOn needs a toggle");
                g.NotifyToggleOn(*t, notify.value_or(true));
              })
      .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
      .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
      .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
      .Method("SetAllTogglesOff",
              [](ToggleGroup& g, std::optional<bool> notify) { g.SetAllTogglesOff(notify.value_or(true)); });
  Enum<Scrollbar::Direction>(state, "ScrollbarDirection")
      .Value("LeftToRight", Scrollbar::Direction::LeftToRight)
      .Value("RightToLeft", Scrollbar::Direction::RightToLeft)
      .Value("BottomToTop", Scrollbar::Direction::BottomToTop)
      .Value("TopToBottom", Scrollbar::Direction::TopToBottom);
  BindFields(Class<Scrollbar>(state, "Scrollbar").Base<Selectable>(), Scrollbar::Fields())
      .Property("direction", &Scrollbar::direction, &Scrollbar::SetDirection)
      .ReadOnly("onValueChanged", EventField(&Scrollbar::onValueChanged))
      .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
  ModuleBuilder::StaticsOf(state, "EventSystem").Function("RaycastAll", [](Vector2 position) {
    std::vector<Ref<GameObject>> hits;
    for (const auto& hit : EventSystemBehaviour::RaycastAll(position)) hits.push_back(hit.gameObject);
    return hits;
  });
}

}  // namespace luakit::bind
