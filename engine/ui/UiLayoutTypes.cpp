#include "engine/ui/UiLayoutTypes.h"

#include <string>

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {
// One number inside a member of a component (a vector's part, an offset's side).
template <class C, class Get, class Set>
ComponentField PartField(std::string name, Get get, Set set) {
  ComponentField f;
  f.name = std::move(name);
  f.kind = FieldKind::Number;
  f.get = [get](const Component& c) -> FieldValue {
    auto* p = dynamic_cast<const C*>(&c);
    return p ? FieldValue(static_cast<double>(get(*p))) : FieldValue{};
  };
  f.set = [set](Component& c, const FieldValue& v) {
    if (auto* p = dynamic_cast<C*>(&c); p && std::holds_alternative<double>(v)) set(*p, std::get<double>(v));
  };
  return f;
}

template <class G>
void AddGroupFields(TypeRegistry& registry, const std::string& type) {
  using field_detail::ToNumber;
  registry.AddField(type, PartField<G>("padding.left", [](const G& g) { return g.padding.left; },
                                       [](G& g, double v) { g.padding.left = ToNumber<int>(v); }));
  registry.AddField(type, PartField<G>("padding.right", [](const G& g) { return g.padding.right; },
                                       [](G& g, double v) { g.padding.right = ToNumber<int>(v); }));
  registry.AddField(type, PartField<G>("padding.top", [](const G& g) { return g.padding.top; },
                                       [](G& g, double v) { g.padding.top = ToNumber<int>(v); }));
  registry.AddField(type, PartField<G>("padding.bottom", [](const G& g) { return g.padding.bottom; },
                                       [](G& g, double v) { g.padding.bottom = ToNumber<int>(v); }));
  registry.AddField(type, MakeField("childAlignment", &G::childAlignment));
  registry.AddField(type, MakeField("spacing", &G::spacing));
  registry.AddField(type, MakeField("childForceExpandWidth", &G::childForceExpandWidth));
  registry.AddField(type, MakeField("childForceExpandHeight", &G::childForceExpandHeight));
  registry.AddField(type, MakeField("childControlWidth", &G::childControlWidth));
  registry.AddField(type, MakeField("childControlHeight", &G::childControlHeight));
  registry.AddField(type, MakeField("childScaleWidth", &G::childScaleWidth));
  registry.AddField(type, MakeField("childScaleHeight", &G::childScaleHeight));
  registry.AddField(type, MakeField("reverseArrangement", &G::reverseArrangement));
}
}  // namespace

void RegisterUiLayoutTypes(TypeRegistry& registry) {
  const std::string scaler(CanvasScaler::kTypeName), element(LayoutElement::kTypeName);
  const std::string vertical(VerticalLayoutGroup::kTypeName), horizontal(HorizontalLayoutGroup::kTypeName);
  const std::string fitter(ContentSizeFitter::kTypeName);
  registry.Register<CanvasScaler>(scaler, "Behaviour");
  registry.Register<LayoutElement>(element, "Behaviour");
  registry.Register<VerticalLayoutGroup>(vertical, "Behaviour");
  registry.Register<HorizontalLayoutGroup>(horizontal, "Behaviour");
  registry.Register<ContentSizeFitter>(fitter, "Behaviour");

  registry.AddField(scaler, MakeField("uiScaleMode", &CanvasScaler::uiScaleMode));
  registry.AddField(scaler, MakeField("scaleFactor", &CanvasScaler::scaleFactor));
  registry.AddField(scaler, PartField<CanvasScaler>(
                                "referenceResolution.x", [](const CanvasScaler& s) { return s.referenceResolution.x; },
                                [](CanvasScaler& s, double v) { s.referenceResolution.x = static_cast<float>(v); }));
  registry.AddField(scaler, PartField<CanvasScaler>(
                                "referenceResolution.y", [](const CanvasScaler& s) { return s.referenceResolution.y; },
                                [](CanvasScaler& s, double v) { s.referenceResolution.y = static_cast<float>(v); }));
  registry.AddField(scaler, MakeField("screenMatchMode", &CanvasScaler::screenMatchMode));
  registry.AddField(scaler, MakeField("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight));
  registry.AddField(scaler, MakeField("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit));

  registry.AddField(element, MakeField("ignoreLayout", &LayoutElement::ignoreLayout));
  registry.AddField(element, MakeField("minWidth", &LayoutElement::minWidth));
  registry.AddField(element, MakeField("minHeight", &LayoutElement::minHeight));
  registry.AddField(element, MakeField("preferredWidth", &LayoutElement::preferredWidth));
  registry.AddField(element, MakeField("preferredHeight", &LayoutElement::preferredHeight));
  registry.AddField(element, MakeField("flexibleWidth", &LayoutElement::flexibleWidth));
  registry.AddField(element, MakeField("flexibleHeight", &LayoutElement::flexibleHeight));
  registry.AddField(element, MakeField("layoutPriority", &LayoutElement::layoutPriority));

  AddGroupFields<VerticalLayoutGroup>(registry, vertical);
  AddGroupFields<HorizontalLayoutGroup>(registry, horizontal);

  registry.AddField(fitter, MakeField("horizontalFit", &ContentSizeFitter::horizontalFit));
  registry.AddField(fitter, MakeField("verticalFit", &ContentSizeFitter::verticalFit));
}

}  // namespace engine
