#pragma once
// Layout groups place the active children of their object inside its rect: a vertical group
// stacks them from the top, a horizontal one from the left, with padding around and spacing
// between active children. The frame's layout step does the work (see LayoutRebuilder).
#include "engine/Behaviour.h"
#include "engine/render/TextGenerator.h"  // TextAnchor
#include "engine/ui/RectTransform.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  Ref<RectTransform> rectTransform() const { return RefCast<RectTransform>(transform()); }
  // Places the children now (the layout step calls it for every enabled group, parents first).
  virtual void SetLayout() = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;
  bool childScaleWidth = false, childScaleHeight = false;
  bool reverseArrangement = false;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr std::string_view kTypeName = "VerticalLayoutGroup";
  std::string_view TypeName() const override { return kTypeName; }
  void SetLayout() override;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr std::string_view kTypeName = "HorizontalLayoutGroup";
  std::string_view TypeName() const override { return kTypeName; }
  void SetLayout() override;
};

}  // namespace engine
