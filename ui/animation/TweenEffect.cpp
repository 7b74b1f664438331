/*
 * Starts preset tweens on one graphic and can undo them: Start records position, colour and
 * rotation, the actions animate those properties, and Reset writes the record back. Reset
 * therefore relies on Start having run with a target set.
 */
#include "ui/animation/TweenEffect.h"

#include "core/log/GameLog.h"
#include "engine/Debug.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/TweenShortcuts.h"
#include "ui/settings/UiSettings.h"

namespace ui {

using namespace engine::tween;

namespace {
// A missing graphic gives an empty Ref, which the tween call then receives.
engine::Ref<engine::Transform> TransformOf(const engine::Ref<engine::Graphic>& g) {
  auto p = g.lock();
  return p ? p->transform() : engine::Ref<engine::Transform>();
}
}  // namespace

void TweenEffect::Start() {
  auto target = TweenTarget.lock();
  if (!target) {
    engine::Debug::LogError("TweenEffect: no TweenTarget to save", this);
    return;
  }
  SavedPosition = target->transform()->position();
  SavedColor = target->color;
  SavedRotation = target->transform()->rotation();
}

void TweenEffect::Action1() { LastTween = DOMoveY(TransformOf(TweenTarget), 100, 1.0f, true); }

void TweenEffect::Action2() { LastTween = DOFade(TweenTarget, 0.1f, 2.0f); }

void TweenEffect::Action3() { LastTween = DORotate(TransformOf(TweenTarget), {0, 0, 180}, 1.0f); }

void TweenEffect::Action4() {
  auto tr = TransformOf(TweenTarget);
  auto moveOut = DOMoveX(tr, 300, 2.0f, true);
  auto moveBack = DOMoveX(tr, 0, 2.0f, true);
  auto fadeOut = DOFade(TweenTarget, 0, 2.0f);
  auto fadeIn = DOFade(TweenTarget, 1, 1.0f);
  auto sequence = DOTween::Sequence();
  // Steps run back to back: out by 2 s, back by 4, pause to 5, faded out by 7, visible at 8. The
  // end values are fixed, x 0 and alpha 1, whatever Start saved.
  sequence->Append(moveOut).Append(moveBack).AppendInterval(1.0f).Append(fadeOut).Append(fadeIn);
  sequence->OnComplete([] { core::GameLog::Instance()->Debug(settings::kTweenEffectSequenceDone); });
}

void TweenEffect::Action5() {
  auto move = DOMoveX(TransformOf(TweenTarget), 400, 2.0f, false);
  engine::Ref<TweenEffect> self = engine::Ref<TweenEffect>::FromRaw(this);
  // Captures a Ref, not `this`, so a move that outlives the component finds nothing to lock and
  // resets nothing.
  move->OnComplete([self] {
    if (auto effect = self.lock()) effect->Reset();
  });
}

void TweenEffect::Reset() {
  if (auto target = TweenTarget.lock()) {
    target->transform()->SetPosition(SavedPosition);
    target->color = SavedColor;
    target->transform()->SetRotation(SavedRotation);
  }
  DOTween::KillAll(false);
}

}  // namespace ui
