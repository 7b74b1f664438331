/*
 * Measures a group's children and places them, one axis at a time. The horizontal calculation also
 * rebuilds the child list that the other phases read, so it has to run first. Each calculation
 * stores totals for its axis, and SetChildrenAlongAxis reads them back to share out the real size
 * of the rect. Vertical and horizontal groups use the same arithmetic and differ in the flag that
 * says which axis is stacked. Widths are applied before heights are calculated, so a height may
 * depend on the final width.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

// ---- LayoutGroup -------------------------------------------------------------------------------

void LayoutGroup::OnEnable() { LayoutRebuilder::EnsureInstalled(); }

// Runs the four phases for this group alone; nested groups are not recalculated here, so their
// last stored sizes are used.
void LayoutGroup::SetLayout() {
  CalculateLayoutInputHorizontal();
  SetLayoutHorizontal();
  CalculateLayoutInputVertical();
  SetLayoutVertical();
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // Cleared before the transform check, so a group without a transform keeps no old children.
  rectChildren_.clear();
  auto self = transform();
  if (!self) return;
  for (int i = 0; i < self->childCount(); ++i) {
    auto child = RefCast<RectTransform>(self->GetChild(i));
    auto go = child ? child->gameObject() : Ref<GameObject>();
    // Children that are not rect transforms, are inactive or opt out of layout get no cell and no
    // spacing.
    if (!child || !go || !go->activeInHierarchy() || LayoutUtility::IgnoresLayout(*child)) continue;
    rectChildren_.push_back(child);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  int a = std::clamp(static_cast<int>(childAlignment), 0, 8);  // a prefab may give any number
  // The anchor counts along rows of three, so the remainder is the column and the quotient the
  // row: 5 gives 1 across and 0.5 down.
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float requiredSpace = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  auto rt = rectTransform();
  float available = rt ? rt->rect().size()[axis] : 0;
  // In a rect 200 wide with padding 10 on both sides, content of 100 leaves 80; centred, it starts
  // at 10 + 40 = 50. Content that is too large makes this negative, and a centred or far alignment
  // then starts before the padding.
  float surplus = available - requiredSpace;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

namespace {
void AnchorTopLeft(RectTransform& child) {
  const Vector2 topLeft{0, 1};
  if (child.anchorMin() == topLeft && child.anchorMax() == topLeft) return;
  // The size is read before the anchors move, because the rect depends on them. With both anchors
  // on one point the size delta is the size itself.
  Vector2 size = child.rect().size();
  child.SetAnchorMin(topLeft);
  child.SetAnchorMax(topLeft);
  child.SetSizeDelta(size);
}

void PlaceAlongAxis(RectTransform& child, int axis, float pos, float size, float scale) {
  Vector2 p = child.anchoredPosition();
  float pivot = child.pivot()[axis];
  // The anchored position locates the pivot, and y grows upwards while pos is measured down from
  // the top. With pos 10, size 40, pivot 0.5 and scale 1, x becomes 30 and y becomes -30.
  p[axis] = axis == 0 ? pos + size * pivot * scale : -pos - size * (1 - pivot) * scale;
  child.SetAnchoredPosition(p);
}
}  // namespace

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale) {
  AnchorTopLeft(child);
  PlaceAlongAxis(child, axis, pos, child.sizeDelta()[axis], scale);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale) {
  // Anchoring comes first because the size written below equals the child's size just when its
  // anchors coincide.
  AnchorTopLeft(child);
  Vector2 d = child.sizeDelta();
  d[axis] = size;
  child.SetSizeDelta(d);
  PlaceAlongAxis(child, axis, pos, size, scale);
}

// ---- Horizontal and vertical groups ------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  // Equal minimum and preferred sizes make every later interpolation return the child's current
  // size, so its cell can grow through force-expand alone.
  if (!controlSize) {
    min = child.rect().size()[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // Across the stacking direction the largest child decides; along it they add up.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const auto& children = rectChildren();
  for (const auto& ref : children) {
    auto child = ref.lock();
    if (!child) continue;
    float min, preferred, flexible;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      float s = child->localScale()[axis];
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added one gap per child, one too many: three children of 20 with spacing 5 give 75,
  // corrected to 70.
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps preferred at or above the minimum, which the interpolation in SetChildrenAlongAxis
  // divides by.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

namespace {
// The engine's clamp: below min gives min, else above max gives max.
float ClampLikeEngine(float v, float min, float max) {
  // The minimum is tested first and so wins when min exceeds max, a case std::clamp does not
  // allow.
  if (v < min) return min;
  if (v > max) return max;
  return v;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  auto self = rectTransform();
  if (!self) return;
  const float size = self->rect().size()[axis];
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  // True for the axis the group does not stack along: the width of a vertical group or the height
  // of a horizontal one.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const auto children = rectChildren();  // a copy: placing never changes it, but stay safe
  const int count = static_cast<int>(children.size());

  if (alongOtherAxis) {
    const float innerSize = size - combinedPadding;
    for (const auto& ref : children) {
      auto child = ref.lock();
      if (!child) continue;
      float min, preferred, flexible;
      GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
      const float scale = useScale ? child->localScale()[axis] : 1.0f;
      // Across the stack each child is sized on its own. A flexible one may fill the inner size,
      // others stop at their preferred size, and none goes below its minimum.
      const float required = ClampLikeEngine(innerSize, min, flexible > 0 ? size : preferred);
      const float start = GetStartOffset(axis, required * scale);
      if (controlSize) {
        SetChildAlongAxis(*child, axis, start, required, scale);
      } else {
        // A child that keeps its size is shifted inside its cell: 60 in a cell of 100, centred,
        // moves by 20.
        const float offsetInCell = (required - child->rect().size()[axis]) * alignment;
        SetChildAlongAxis(*child, axis, start + offsetInCell, scale);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0;
  // These totals come from the last calculation, so CalcAlongAxis must have run for this axis with
  // the current children.
  const float totalMin = minSize(axis), totalPreferred = preferredSize(axis), totalFlexible = flexibleSize(axis);
  const float surplus = size - totalPreferred;
  if (surplus > 0) {
    // With no flexible child the whole block is aligned; padding is taken off because
    // GetStartOffset adds it again. Otherwise the surplus is split by weight: 60 over weights 1
    // and 2 gives a multiplier of 20, so shares of 20 and 40.
    if (totalFlexible == 0)
      pos = GetStartOffset(axis, totalPreferred - combinedPadding);
    else if (totalFlexible > 0)
      flexibleMultiplier = surplus / totalFlexible;
  }
  float minMaxLerp = 0;
  // Shows how far the rect reaches from minimum to preferred: 150 between 100 and 200 gives 0.5,
  // so a child with sizes 20 and 60 gets 40. The test avoids dividing by zero when both totals
  // match.
  if (totalMin != totalPreferred) minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));

  for (int k = 0; k < count; ++k) {
    // Reversing changes which child is taken next, while positions still advance from the left or
    // top.
    const int i = reverseArrangement ? count - 1 - k : k;
    auto child = children[static_cast<size_t>(i)].lock();
    if (!child) continue;
    float min, preferred, flexible;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    const float scale = useScale ? child->localScale()[axis] : 1.0f;
    float childSize = Mathf::Lerp(min, preferred, minMaxLerp);
    childSize += flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(*child, axis, pos, childSize, scale);
    } else {
      const float offsetInCell = (childSize - child->rect().size()[axis]) * alignment;
      SetChildAlongAxis(*child, axis, pos + offsetInCell, scale);
    }
    pos += childSize * scale + spacing;
  }
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call refills the child list and has to come before the sums that read it.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

}  // namespace engine
