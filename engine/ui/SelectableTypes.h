#pragma once
// Registers the UI's controls by name (Selectable, Button, Toggle, ToggleGroup, Scrollbar) with
// their prefab fields.
namespace engine {

class TypeRegistry;
void RegisterSelectableTypes(TypeRegistry& registry);

}  // namespace engine
