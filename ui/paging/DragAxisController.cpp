/*
 * The controller feeds mouse and axis input through DecideAxis, carries the result over to the
 * next frame, and switches the two sides by it. Both components share one easing step, which reads
 * the scroll position, asks for the nearest page and writes the moved position back.
 */
#include "ui/paging/DragAxisController.h"

#include <string>

#include "core/log/GameLog.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "ui/paging/PageSnapping.h"
#include "ui/settings/UiSettings.h"

namespace ui {

void EasePageScroll(engine::ScrollRect* scroll, const std::vector<float>& pages, float speed, float& pageTarget) {
  if (!scroll) return;
  // The page is chosen anew from the current position on every call, so dragging past the midpoint
  // between two pages changes the target.
  auto eased = EaseTowardsNearestPage(scroll->horizontalNormalizedPosition(), pages,
                                      static_cast<float>(engine::Time::deltaTime()), speed);
  // Without pages, pageTarget keeps its last value.
  if (!eased) return;
  pageTarget = eased->target;
  scroll->SetHorizontalNormalizedPosition(eased->position);
}

void DragAxisController::Update() {
  auto decided = DecideAxis({State, AxisFree}, engine::Input::GetMouseButton(0), engine::Input::GetMouseButtonUp(0),
                            engine::Input::GetAxis(std::string(settings::kDragAxisA)),
                            engine::Input::GetAxis(std::string(settings::kDragAxisB)));
  State = decided.state;
  AxisFree = decided.axisFree;

  // Each side is switched off only by the other axis winning, so the free state leaves both on.
  const bool pageOn = State != drag_state::kAxisA;
  const bool innerOn = State != drag_state::kAxisB;
  for (const auto& inner : InnerBehaviours)
    if (auto b = inner.lock()) b->SetEnabled(innerOn);
  if (auto scroll = PageScroll.lock()) scroll->SetEnabled(pageOn);

  EasePageScroll(PageScroll.get(), Pages, EaseSpeed, PageTarget);
}

void PageSnapScroller::Step() {
  core::GameLog::Instance()->Debug(settings::kPageSnapStepLine);
  EasePageScroll(PageScroll.get(), Pages, EaseSpeed, PageTarget);
}

}  // namespace ui
