#pragma once
// Registers the UI layout components by name (CanvasScaler, LayoutElement, VerticalLayoutGroup,
// HorizontalLayoutGroup, ContentSizeFitter) with the fields prefabs set: numbers, flags and
// enum values by number; a vector or an offset as one number field per part
// ("referenceResolution.x", "padding.left").
namespace engine {

class TypeRegistry;

void RegisterUiLayoutTypes(TypeRegistry& registry);

}  // namespace engine
