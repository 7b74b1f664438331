#include "ui/paging/ScrollbarPageSnapper.h"

#include <cmath>
#include <sstream>

#include "core/log/GameLog.h"
#include "engine/Time.h"
#include "ui/paging/PageSnapping.h"
#include "ui/settings/UiSettings.h"

namespace ui {

void ScrollbarPageSnapper::Snap() {
  auto bar = SnapBar.lock();
  if (!bar) return;
  SnapTarget = SnapTargetFor(bar->value());
  std::ostringstream line;
  line << settings::kSnapTargetLine << SnapTarget;
  core::GameLog::Instance()->Debug(line.str());
  Snapping = true;
}

void ScrollbarPageSnapper::Update() {
  if (!Snapping) return;
  auto bar = SnapBar.lock();
  if (!bar) return;
  float v = bar->value();
  if (std::fabs(v - SnapTarget) < kLandingDistance) {
    bar->SetValue(SnapTarget);
    Snapping = false;
    return;
  }
  bar->SetValue(engine::Mathf::SmoothDamp(v, SnapTarget, SnapVelocity, kSmoothTime,
                                          static_cast<float>(engine::Time::deltaTime())));
}

}  // namespace ui
