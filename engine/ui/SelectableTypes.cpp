#include "engine/ui/SelectableTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void RegisterSelectableTypes(TypeRegistry& registry) {
  registry.Register<Selectable>("Selectable", "Behaviour");
  registry.Register<Button>("Button", "Selectable");
  registry.Register<Toggle>("Toggle", "Selectable");
  registry.Register<ToggleGroup>("ToggleGroup", "Behaviour");
  registry.Register<Scrollbar>("Scrollbar", "Selectable");
  AddFields(registry, "Selectable", Selectable::Fields());
  AddFields(registry, "Toggle", Toggle::Fields());
  AddFields(registry, "ToggleGroup", ToggleGroup::Fields());
  AddFields(registry, "Scrollbar", Scrollbar::Fields());
}

}  // namespace engine
