#pragma once
// Sizes its own rect transform to what its object's layout elements report (a layout group's
// padding + children + spacing, a LayoutElement's values): per axis, left alone, the minimum or
// the preferred size, with the current anchors. The frame's layout step runs it before the
// object's group places the children, so the group lays out inside the fitted size.
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ContentSizeFitter : public Behaviour, public ILayoutController {
 public:
  static constexpr std::string_view kTypeName = "ContentSizeFitter";
  std::string_view TypeName() const override { return kTypeName; }

  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    return fields::List(fields::Field("horizontalFit", &ContentSizeFitter::horizontalFit),
                        fields::Field("verticalFit", &ContentSizeFitter::verticalFit));
  }

  void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
  void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }
  bool isSelfController() const override { return true; }
  void OnEnable() override;

 private:
  void HandleSelfFittingAlongAxis(int axis);
};

}  // namespace engine
