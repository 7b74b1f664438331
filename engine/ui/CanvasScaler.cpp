#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"

namespace engine {

namespace {
struct EnabledScalers {
  bool installed = false;
  std::vector<std::weak_ptr<CanvasScaler>> list;
};

void ScaleAll() {
  // A copy: a scaler's canvas may enable or disable scalers while they run.
  auto list = Player::Instance().Extension<EnabledScalers>().list;
  for (auto& w : list)
    if (auto s = w.lock(); s && !s->IsDestroyed() && s->enabled()) s->Handle();
}
}  // namespace

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const float rx = referenceResolution.x, ry = referenceResolution.y;
  if (!(w > 0 && h > 0 && rx > 0 && ry > 0)) return 0;
  switch (screenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      // The engine takes the logarithms and the power in double precision, the blend in float.
      const float logWidth = static_cast<float>(std::log2(static_cast<double>(w / rx)));
      const float logHeight = static_cast<float>(std::log2(static_cast<double>(h / ry)));
      const float blended = Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight);
      return static_cast<float>(std::pow(2.0, static_cast<double>(blended)));
    }
    case ScreenMatchMode::Expand:
      return std::min(w / rx, h / ry);
    case ScreenMatchMode::Shrink:
      return std::max(w / rx, h / ry);
  }
  return 0;
}

void CanvasScaler::Handle() {
  auto go = gameObject();
  auto canvas = go ? go->GetComponent<Canvas>() : Ref<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  const float f = ComputeScaleFactor(Screen::width(), Screen::height());
  if (f > 0 && std::isfinite(f)) canvas->SetScaleFactor(f);
  canvas->referencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::OnEnable() {
  auto& state = Player::Instance().Extension<EnabledScalers>();
  state.list.push_back(std::static_pointer_cast<CanvasScaler>(shared_from_this()));
  if (!state.installed) {
    state.installed = true;
    CanvasUpdate::SetStep("scale", CanvasUpdate::Order::Scale, ScaleAll);
  }
  Handle();
}

void CanvasScaler::OnDisable() {
  auto& list = Player::Instance().Extension<EnabledScalers>().list;
  std::erase_if(list, [this](const auto& w) {
    auto s = w.lock();
    return !s || s.get() == this;
  });
  // The canvas goes back to its own size, as without a scaler.
  if (auto go = gameObject())
    if (auto canvas = go->GetComponent<Canvas>()) canvas->SetScaleFactor(1);
}

}  // namespace engine
