/*
 * Awake resolves the references, and Start runs a coroutine that calls Fit in two successive
 * frames. Each Fit first undoes the parent scale, then finds the texture and the area, and derives
 * one factor that drives both the target's scale and the object's own size.
 */
#include "ui/fitting/CoverFitter.h"

#include <algorithm>

#include "engine/NullReferenceError.h"
#include "engine/ui/Canvas.h"
#include "ui/fitting/ScreenFitting.h"

namespace ui {

using engine::Mathf::Approximately;

void CoverFitter::Awake() {
  ScaleRef = fitting::InSelfOrParents<ScaleReference>(*this);
  CounterTarget = transform();
}

void CoverFitter::Start() { StartCoroutine(FitTwice()); }

engine::Coroutine CoverFitter::FitTwice() {
  Fit();
  co_await engine::NextFrame{};
  Fit();
}

void CoverFitter::CounterScale() {
  auto ref = ScaleRef.lock();
  if (!ref) return;
  engine::Vector2 s = ref->GetScale();
  // Both components become divisors below, so a scale near zero on either axis leaves the target
  // alone. A scale of 2 is countered by 0.5.
  if (Approximately(s.x, 0) || Approximately(s.y * kCorrectionNumerator / kCorrectionDenominator, 0)) return;
  if (auto target = CounterTarget.lock()) target->SetLocalScale({1 / s.x, 1 / s.y, 1});
}

void CoverFitter::Fit() {
  CounterScale();
  auto go = gameObject();
  auto texture = go ? fitting::ShownTexture(*go) : nullptr;
  if (!texture) throw engine::NullReferenceError("CoverFitter: the object shows no texture");
  // The canvas found here is kept in Bounds, so later fits reuse it without searching again.
  if (!Bounds) {
    auto canvas = fitting::InSelfOrParents<engine::Canvas>(*this);
    if (canvas) Bounds = canvas->rectTransform();
  }
  auto bounds = Bounds.lock();
  if (!bounds) throw engine::NullReferenceError("CoverFitter: no bounds and no canvas above to cover");
  auto own = engine::RefCast<engine::RectTransform>(transform()).lock();
  if (!own) throw engine::NullReferenceError("CoverFitter: its object has no RectTransform");
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  if (!(tw > 0 && th > 0)) return;  // nothing to scale: the ratios would divide by zero
  const engine::Rect area = bounds->rect();
  // The correction shrinks the height divisor, which raises the height ratio about 2.17 times. For
  // an area of 2000 x 1000 and a texture of 1000 x 2340 the ratios are 2 and 1000 / 1080, so s is
  // 2 and the size becomes 2000 x 4680.
  const float s = std::max(area.width / tw, area.height / (th * kCorrectionNumerator / kCorrectionDenominator));
  if (auto target = ScaledTarget.lock()) target->SetLocalScale({s, s, 1});
  // Rounding up keeps a fractional size from falling short of the area's edge.
  own->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                 static_cast<float>(engine::Mathf::CeilToInt(s * tw)));
  own->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                 static_cast<float>(engine::Mathf::CeilToInt(s * th)));
}

}  // namespace ui
