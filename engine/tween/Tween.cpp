/*
 * Moves tweens through time and works out what to show at each moment. Advance adds up game time,
 * waits out the delay and calls Render, which splits the time into a loop and a position in it,
 * eases that and hands it to Apply. A sequence is itself a tween whose Apply places its children
 * by RenderNested, so sequences can nest. Completion is decided in Render, while OnComplete runs
 * after it, from FinishComplete or RenderNested.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Debug.h"

namespace engine::tween {

// ---- settings ---------------------------------------------------------------------------

Tween::Tween(double duration, Ease ease) : duration_(std::max(0.0, duration)), ease_(ease) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetTarget(const Ref<Object>& target) {
  target_ = target;
  // Kept apart from the reference so that TargetGone can tell a destroyed target from none.
  hasTarget_ = static_cast<bool>(target);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  onKill_ = std::move(callback);
  return *this;
}

double Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return duration_;
  if (loops_ < 0) return std::numeric_limits<double>::infinity();
  return duration_ * loops_;
}

double Tween::Span() const { return delay_ + duration_ * std::max(1, loops_); }

// ---- control ----------------------------------------------------------------------------

void Tween::Kill(bool complete) {
  if (!active_) return;
  if (complete && !complete_) {
    Complete();  // kills it too
    if (!active_) return;
  }
  active_ = false;
  OnKilled();
  // active_ is already false, so a Kill from inside the callback returns at once.
  auto callback = std::move(onKill_);
  Run(callback);
}

void Tween::Complete() {
  if (!active_ || complete_) return;
  // An endless tween completes at the end of the loop it is in.
  double end = loops_ < 0 ? duration_ * (completedLoops_ + 1) : Duration(true);
  Render(end, true);
  FinishComplete();
}

void Tween::Pause() { playing_ = false; }
void Tween::Play() { playing_ = true; }

void Tween::Run(const std::function<void()>& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

void Tween::FinishComplete() {
  // OnComplete runs once; then the tween ends (the library kills completed tweens).
  auto callback = std::move(onComplete_);
  onComplete_ = nullptr;
  Run(callback);
  // A nested tween stays active, as its sequence may loop and play it again.
  if (!nested_) Kill(false);
}

// ---- playing ----------------------------------------------------------------------------

void Tween::Advance(double dt) {
  if (!active_) return;
  if (TargetGone()) {  // the target was destroyed: end quietly, touching nothing
    active_ = false;
    OnKilled();
    return;
  }
  // The target check above comes first, so a paused tween ends with its target too.
  if (!playing_ || complete_) return;
  position_ += dt;
  if (position_ < delay_) return;
  Render(position_ - delay_, false);
  if (complete_) FinishComplete();
}

// For three loops of 2 s, e = 3 gives loop 1 at half way. At e = 6 the division gives loop 3 at 0,
// which is turned into loop 2 at its full 2 s.
void Tween::Render(double e, bool toEnd) {
  if (!started_) {
    started_ = true;
    Startup();
  }
  const double full = Duration(true);
  bool ended = toEnd || (loops_ >= 0 && e >= full);
  e = std::max(0.0, ended && loops_ >= 0 ? full : e);
  int loop = 0;
  double inLoop = duration_;
  if (duration_ > 0) {
    loop = static_cast<int>(std::min(std::floor(e / duration_), 1e9));  // endless loops count on far enough
    inLoop = e - loop * duration_;
    if (ended && inLoop < 1e-9 && loop > 0) {  // the end of the last loop, not the start of the next
      --loop;
      inLoop = duration_;
    }
  } else if (ended && loops_ > 0) {
    loop = loops_ - 1;
  }
  elapsed_ = e;
  completedLoops_ = ended ? loop + 1 : loop;
  float linear = duration_ > 0 ? static_cast<float>(inLoop / duration_) : 1.0f;
  // Reversed before easing, so the way back retraces the same curve.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) linear = 1 - linear;
  Apply(Evaluate(ease_, linear), loopType_ == LoopType::Incremental ? loop : 0);
  complete_ = ended;
}

void Tween::RenderNested(double local) {
  if (TargetGone()) return;
  double e = local - delay_;
  if (e < 0) {
    // Going back before its start shows the child's start value; a child that never started is
    // left untouched.
    if (started_) Render(0, false);
    return;
  }
  bool wasComplete = complete_;
  Render(std::min(e, Span() - delay_), e >= Span() - delay_);
  if (complete_ && !wasComplete) {
    auto callback = onComplete_;  // a child completes again when its sequence loops
    Run(callback);
  }
}

// ---- sequences --------------------------------------------------------------------------

Sequence::Sequence() : Tween(0, Ease::Linear) {}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  if (!tween || tween.get() == this || tween->nested_ || !tween->active_) return *this;
  tween->nested_ = true;
  tween->loops_ = std::max(1, tween->loops_);  // an endless tween plays once inside a sequence
  double at = Duration(false);
  // The place excludes the child's own delay, which RenderNested subtracts. After a 1 s interval,
  // a tween with a span of 2.5 s sits at 1 and the sequence lasts 3.5 s.
  children_.push_back({tween, at});
  SetDuration(at + tween->Span());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  SetDuration(Duration(false) + std::max(0.0f, seconds));
  return *this;
}

void Sequence::Apply(float eased, int /*loop*/) {
  // The reverse order of the first pass lets the earliest child write last, so its start value
  // stands when several children move one value.
  const double p = eased * Duration(false);
  // Going back (a restarted loop): later children first return to their start.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (it->tween->started() && p < it->at) it->tween->RenderNested(p - it->at);
  // Earlier children go first, even when finished, so a later one starts from the value they
  // leave.
  for (auto& child : children_) {
    if (!child.tween->active_) continue;
    if (p >= child.at) child.tween->RenderNested(p - child.at);
  }
}

void Sequence::OnKilled() {
  for (auto& child : children_) child.tween->Kill(false);
}

}  // namespace engine::tween
