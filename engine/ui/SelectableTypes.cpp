#include "engine/ui/SelectableTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

namespace {
// A field read and written through the class's accessors.
template <class C, class V>
ComponentField AccessorField(std::string name, FieldKind kind, V (C::*get)() const, void (C::*set)(V)) {
  ComponentField f;
  f.name = std::move(name);
  f.kind = kind;
  f.get = [get](const Component& c) -> FieldValue {
    auto* p = dynamic_cast<const C*>(&c);
    if (!p) return {};
    if constexpr (std::is_same_v<V, bool>)
      return (p->*get)();
    else
      return static_cast<double>((p->*get)());
  };
  f.set = [set](Component& c, const FieldValue& v) {
    auto* p = dynamic_cast<C*>(&c);
    if (!p) return;
    if constexpr (std::is_same_v<V, bool>) {
      if (auto* b = std::get_if<bool>(&v)) (p->*set)(*b);
    } else if (auto* d = std::get_if<double>(&v)) {
      (p->*set)(field_detail::ToNumber<V>(*d));
    }
  };
  return f;
}
}  // namespace

void RegisterSelectableTypes(TypeRegistry& registry) {
  registry.Register<Selectable>("Selectable", "Behaviour");
  registry.Register<Button>("Button", "Selectable");
  registry.Register<Toggle>("Toggle", "Selectable");
  registry.Register<ToggleGroup>("ToggleGroup", "Behaviour");
  registry.Register<Scrollbar>("Scrollbar", "Selectable");
  registry.AddField("Selectable", MakeField("targetGraphic", &Selectable::targetGraphic));
  registry.AddField("Selectable", AccessorField("interactable", FieldKind::Bool, &Selectable::interactable,
                                                &Selectable::SetInteractable));
  registry.AddField("Toggle", MakeField("graphic", &Toggle::graphic));
  registry.AddField("Toggle", AccessorField("isOn", FieldKind::Bool, &Toggle::isOn, &Toggle::SetIsOnWithoutNotify));
  ComponentField group;
  group.name = "group";
  group.kind = FieldKind::ObjectRef;
  group.get = [](const Component& c) -> FieldValue {
    auto* t = dynamic_cast<const Toggle*>(&c);
    return t ? std::static_pointer_cast<Object>(t->group().lock()) : FieldValue{};
  };
  group.set = [](Component& c, const FieldValue& v) {
    auto* t = dynamic_cast<Toggle*>(&c);
    auto* o = std::get_if<std::shared_ptr<Object>>(&v);
    if (t) t->SetGroup(Ref<ToggleGroup>(o ? std::dynamic_pointer_cast<ToggleGroup>(*o) : nullptr));
  };
  registry.AddField("Toggle", std::move(group));
  registry.AddField("ToggleGroup", MakeField("allowSwitchOff", &ToggleGroup::allowSwitchOff));
  registry.AddField("Scrollbar", MakeField("handleRect", &Scrollbar::handleRect));
  registry.AddField("Scrollbar", AccessorField("value", FieldKind::Number, &Scrollbar::value,
                                               &Scrollbar::SetValueWithoutNotify));
  registry.AddField("Scrollbar", AccessorField("size", FieldKind::Number, &Scrollbar::size, &Scrollbar::SetSize));
  registry.AddField("Scrollbar", AccessorField("numberOfSteps", FieldKind::Number, &Scrollbar::numberOfSteps,
                                               &Scrollbar::SetNumberOfSteps));
}

}  // namespace engine
