#pragma once
// The arithmetic of paged scrolling, shared by DragAxisController, PageSnapScroller and
// ScrollbarPageSnapper: the nearest page and one easing step towards it, the axis decision of a
// press, and the scroll bar's five snap targets. In 32-bit floats, as the engine computes.
#include <cstdint>
#include <optional>
#include <span>

namespace ui {

// The page nearest to p: scanning from the first, a page is taken only when it is strictly
// nearer than the best so far (so on a tie the earlier page wins); none for no pages.
std::optional<float> NearestPage(float p, std::span<const float> pages);

struct PageEase {
  float target;    // the page eased to
  float position;  // the new normalized position
};
// One frame of easing: the nearest page, and Lerp(p, that page, deltaTime x speed) with the
// engine's Lerp (its factor clamped to 0..1). None for no pages.
std::optional<PageEase> EaseTowardsNearestPage(float p, std::span<const float> pages, float deltaTime, float speed);

// DragAxisController's states: free, axis B (the page scroll) dominates, axis A (the inner lists)
// dominates.
namespace drag_state {
inline constexpr int32_t kFree = 0;
inline constexpr int32_t kAxisB = 1;
inline constexpr int32_t kAxisA = 2;
}  // namespace drag_state

struct AxisDecision {
  int32_t state;
  bool axisFree;
};
// One frame's decision: while the button is held and no decision is taken, the larger of |a|
// and |b| decides (equal values decide nothing); a release this frame frees it again.
AxisDecision DecideAxis(AxisDecision current, bool held, bool releasedThisFrame, float a, float b);

// The scroll bar's snap target for a value: 0, 0.25, 0.5, 0.75 or 1, each boundary (0.125,
// 0.375, 0.625, 0.875) belonging to the lower target.
float SnapTargetFor(float value);

}  // namespace ui
