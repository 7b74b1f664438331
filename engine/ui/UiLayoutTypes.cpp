#include "engine/ui/UiLayoutTypes.h"

#include <string>

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

void RegisterUiLayoutTypes(TypeRegistry& registry) {
  const std::string scaler(CanvasScaler::kTypeName), element(LayoutElement::kTypeName);
  const std::string vertical(VerticalLayoutGroup::kTypeName), horizontal(HorizontalLayoutGroup::kTypeName);
  const std::string fitter(ContentSizeFitter::kTypeName);
  registry.Register<CanvasScaler>(scaler, "Behaviour");
  registry.Register<LayoutElement>(element, "Behaviour");
  registry.Register<VerticalLayoutGroup>(vertical, "Behaviour");
  registry.Register<HorizontalLayoutGroup>(horizontal, "Behaviour");
  registry.Register<ContentSizeFitter>(fitter, "Behaviour");

  AddFields(registry, scaler, CanvasScaler::Fields());
  AddFields(registry, element, LayoutElement::Fields());
  for (const std::string& group : {vertical, horizontal}) {
    AddFields(registry, group, LayoutGroup::Fields());
    AddFields(registry, group, HorizontalOrVerticalLayoutGroup::Fields());
  }
  AddFields(registry, fitter, ContentSizeFitter::Fields());
}

}  // namespace engine
