/*
 * These are pure functions of their arguments: the caller keeps the position and the axis state
 * and passes them in again each frame.
 */
#include "ui/paging/PageSnapping.h"

#include <cmath>

#include "engine/Math.h"

namespace ui {

std::optional<float> NearestPage(float p, std::span<const float> pages) {
  std::optional<float> best;
  float bestDistance = 0;
  for (float page : pages) {
    float distance = std::fabs(page - p);
    // The strict comparison lets the earlier page win a tie: 0.25 between pages 0 and 0.5 gives 0.
    if (!best || distance < bestDistance) {
      best = page;
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<PageEase> EaseTowardsNearestPage(float p, std::span<const float> pages, float deltaTime, float speed) {
  auto target = NearestPage(p, pages);
  if (!target) return std::nullopt;
  // From 0.3 with pages 0, 0.5 and 1, the target is 0.5; a step of 0.1 at speed 4 covers 0.4 of
  // the gap and gives 0.38.
  return PageEase{*target, engine::Mathf::Lerp(p, *target, deltaTime * speed)};
}

AxisDecision DecideAxis(AxisDecision current, bool held, bool releasedThisFrame, float a, float b) {
  // Once an axis has won, this test blocks a new decision until release. Equal movement, including
  // none, leaves the axis free.
  if (held && current.axisFree) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (a > b)
      current = {drag_state::kAxisA, false};
    else if (a < b)
      current = {drag_state::kAxisB, false};
  }
  // Checked last, so a release overrides a decision made in the same frame.
  if (releasedThisFrame) current = {drag_state::kFree, true};
  return current;
}

// Limits lie midway between the quarter stops and belong to the lower one: 0.375 gives 0.25.
float SnapTargetFor(float v) {
  if (v <= 0.125f) return 0;
  if (v <= 0.375f) return 0.25f;
  if (v <= 0.625f) return 0.5f;
  if (v <= 0.875f) return 0.75f;
  return 1;
}

}  // namespace ui
