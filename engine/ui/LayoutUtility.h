#pragma once
// The sizes layout reads from an object: every enabled ILayoutElement on it answers, the highest
// priority with a value (>= 0) wins and the largest value among equals; nothing answering gives
// 0. The preferred size is never below the minimum. An enabled LayoutElement with ignoreLayout
// takes its object out of its parent group's layout.
#include "engine/ui/RectTransform.h"

namespace engine {

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);
  static float GetFlexibleSize(const RectTransform& rect, int axis);
  static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
  static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
  static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
  static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
  static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
  static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
  static bool IgnoresLayout(const RectTransform& rect);
};

}  // namespace engine
