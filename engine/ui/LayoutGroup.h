#pragma once
// Layout groups place the active children of their object inside its rect: a vertical group
// stacks them from the top, a horizontal one from the left, with padding around and spacing
// between active children. Each child gets its minimum size, then more towards its preferred
// size as space allows, then a share of what is left by its flexible size (force-expand makes
// that share at least 1). A child whose size the group does not control keeps its own rect
// size and is aligned inside its cell. Children are anchored to the group's top-left corner.
// As a layout element the group reports padding + children + spacing. The frame's layout step
// does the work (see LayoutRebuilder); SetLayout places one group's children at once.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/render/TextGenerator.h"  // TextAnchor
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const RectOffset&) const = default;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Serialised (prefabs set the padding side by side: "padding.left"); the concrete groups list
  // these before their own.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("padding", &LayoutGroup::padding, Part("left", &RectOffset::left), Part("right", &RectOffset::right),
                      Part("top", &RectOffset::top), Part("bottom", &RectOffset::bottom)),
                Field("childAlignment", &LayoutGroup::childAlignment));
  }
  Ref<RectTransform> rectTransform() const { return RefCast<RectTransform>(transform()); }
  // Places the children now from their current sizes (the layout step calls the four phases
  // for every enabled group instead: sizes bottom-up, positions top-down).
  virtual void SetLayout();
  void OnEnable() override;

  // ILayoutElement: what the last calculation gave; a group reports at priority 0.
  float minSize(int axis) const override { return totalMin_[axis & 1]; }
  float preferredSize(int axis) const override { return totalPreferred_[axis & 1]; }
  float flexibleSize(int axis) const override { return totalFlexible_[axis & 1]; }
  int elementPriority() const override { return 0; }
  void CalculateLayoutInputHorizontal() override;

  // The children that take part: active, not ignoring layout, in sibling order.
  const std::vector<Ref<RectTransform>>& rectChildren() const { return rectChildren_; }

 protected:
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  // The share of the surplus space before the content along an axis (0, 0.5 or 1).
  float GetAlignmentOnAxis(int axis) const;
  // Where content of that size (padding excluded) starts, aligned inside the rect.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  // Anchors the child to the top-left corner (keeping its rect size), pos from the edge; with a
  // size, sets its size too. scale is the child's scale when the group counts it.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale = 1);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale);

 private:
  std::vector<Ref<RectTransform>> rectChildren_;
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;
  bool childScaleWidth = false, childScaleHeight = false;
  bool reverseArrangement = false;
  // Serialised, after LayoutGroup's.
  static constexpr auto Fields() {
    using namespace fields;
    using G = HorizontalOrVerticalLayoutGroup;
    return List(Field("spacing", &G::spacing), Field("childForceExpandWidth", &G::childForceExpandWidth),
                Field("childForceExpandHeight", &G::childForceExpandHeight),
                Field("childControlWidth", &G::childControlWidth), Field("childControlHeight", &G::childControlHeight),
                Field("childScaleWidth", &G::childScaleWidth), Field("childScaleHeight", &G::childScaleHeight),
                Field("reverseArrangement", &G::reverseArrangement));
  }

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr std::string_view kTypeName = "VerticalLayoutGroup";
  std::string_view TypeName() const override { return kTypeName; }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr std::string_view kTypeName = "HorizontalLayoutGroup";
  std::string_view TypeName() const override { return kTypeName; }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace engine
