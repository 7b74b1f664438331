// UI layout for scripts: CanvasScaler (modes as constants on the class), LayoutElement,
// RectOffset (a value type), the layout groups (LayoutGroup, HorizontalOrVerticalLayoutGroup,
// VerticalLayoutGroup, HorizontalLayoutGroup) with the sizes they computed, ContentSizeFitter
// (fit modes as constants) and LayoutRebuilder.ForceRebuildLayoutImmediate. TextAnchor, the
// groups' childAlignment, is bound with Text.
#include <string>

#include "engine/NullReferenceError.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"

namespace luakit::bind {

void RegisterUiLayout(ScriptState& state) {
  using namespace engine;
  using SM = CanvasScaler::ScaleMode;
  using MM = CanvasScaler::ScreenMatchMode;
  BindFields(Class<CanvasScaler>(state, "CanvasScaler").Base<Behaviour>(), CanvasScaler::Fields())
      .Constant("ConstantPixelSize", ScriptValue(static_cast<int>(SM::ConstantPixelSize)))
      .Constant("ScaleWithScreenSize", ScriptValue(static_cast<int>(SM::ScaleWithScreenSize)))
      .Constant("MatchWidthOrHeight", ScriptValue(static_cast<int>(MM::MatchWidthOrHeight)))
      .Constant("Expand", ScriptValue(static_cast<int>(MM::Expand)))
      .Constant("Shrink", ScriptValue(static_cast<int>(MM::Shrink)));

  BindFields(Class<LayoutElement>(state, "LayoutElement").Base<Behaviour>(), LayoutElement::Fields());

  Class<RectOffset>(state, "RectOffset")
      .Factory([] { return RectOffset{}; })
      .Factory([](int left, int right, int top, int bottom) { return RectOffset{left, right, top, bottom}; })
      .Variable("left", &RectOffset::left)
      .Variable("right", &RectOffset::right)
      .Variable("top", &RectOffset::top)
      .Variable("bottom", &RectOffset::bottom)
      .ReadOnly("horizontal", &RectOffset::horizontal)
      .ReadOnly("vertical", &RectOffset::vertical)
      .Equality()
      .ToString([](const RectOffset& o) {
        return "RectOffset (l:" + std::to_string(o.left) + " r:" + std::to_string(o.right) +
               " t:" + std::to_string(o.top) + " b:" + std::to_string(o.bottom) + ")";
      });


  BindFields(Class<LayoutGroup>(state, "LayoutGroup").Base<Behaviour>(), LayoutGroup::Fields())
      .ReadOnly("minWidth", [](const LayoutGroup& g) { return g.minSize(0); })
      .ReadOnly("preferredWidth", [](const LayoutGroup& g) { return g.preferredSize(0); })
      .ReadOnly("flexibleWidth", [](const LayoutGroup& g) { return g.flexibleSize(0); })
      .ReadOnly("minHeight", [](const LayoutGroup& g) { return g.minSize(1); })
      .ReadOnly("preferredHeight", [](const LayoutGroup& g) { return g.preferredSize(1); })
      .ReadOnly("flexibleHeight", [](const LayoutGroup& g) { return g.flexibleSize(1); });
  using HV = HorizontalOrVerticalLayoutGroup;
  BindFields(Class<HV>(state, "HorizontalOrVerticalLayoutGroup").Base<LayoutGroup>(), HV::Fields());
  Class<VerticalLayoutGroup>(state, "VerticalLayoutGroup").Base<HV>();
  Class<HorizontalLayoutGroup>(state, "HorizontalLayoutGroup").Base<HV>();

  using FM = ContentSizeFitter::FitMode;
  BindFields(Class<ContentSizeFitter>(state, "ContentSizeFitter").Base<Behaviour>(), ContentSizeFitter::Fields())
      .Constant("Unconstrained", ScriptValue(static_cast<int>(FM::Unconstrained)))
      .Constant("MinSize", ScriptValue(static_cast<int>(FM::MinSize)))
      .Constant("PreferredSize", ScriptValue(static_cast<int>(FM::PreferredSize)));

  Module(state, "LayoutRebuilder").Function("ForceRebuildLayoutImmediate", [](const Ref<RectTransform>& rect) {
    auto r = rect.lock();
    if (!r) throw NullReferenceError("LayoutRebuilder.ForceRebuildLayoutImmediate needs a RectTransform");
    LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
  });
}

}  // namespace luakit::bind
