#pragma once
// The tween library's tweens (DOTween's Tween, Tweener and Sequence). A tween moves a value from
// where it is when the tween starts (after its delay) to an end value over a duration of game
// time, shaped by an ease, once or in loops; a sequence plays tweens and pauses one after
// another. The library's manager (DOTween.h) advances every tween once per frame; a tween made
// during a frame first moves in the next one. A tween with a target stops (is killed, without
// callbacks) once its target is destroyed, so no value is ever written into a destroyed object.
//
// Life of a tween: active and playing when made; complete when it reaches its end (OnComplete
// runs once, then it is killed); Kill ends it at once (with complete = true it first jumps to
// the end and runs OnComplete); OnKill runs when it ends either way.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

class Sequence;
class TweenManager;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Settings; each returns the tween so calls chain.
  Tween& SetEase(Ease ease);
  // loops: how many times it plays (-1: forever; 0 counts as 1).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // The object the tween belongs to: DOTween::Kill(target) finds it, and it ends with it.
  Tween& SetTarget(const Ref<Object>& target);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);

  // Control.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();

  bool IsActive() const { return active_; }
  bool IsPlaying() const { return active_ && playing_ && !complete_; }
  bool IsComplete() const { return complete_; }
  // One loop, or every loop (infinity for endless loops); delays not included.
  double Duration(bool includeLoops = true) const;
  // Time played since the delay ended (every loop), clamped to the duration.
  double Elapsed() const { return elapsed_; }
  int CompletedLoops() const { return completedLoops_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  float delay() const { return delay_; }
  // The target, or null (none, or destroyed).
  std::shared_ptr<Object> target() const { return target_.lock(); }
  bool hasTarget() const { return hasTarget_; }

 protected:
  explicit Tween(double duration, Ease ease);
  // Runs once, the first time the tween plays past its delay: captures the start values.
  virtual void Startup() {}
  // Shows the tween at `eased` progress (0..1, the ease applied; backwards on a yoyo's return
  // loop) of loop `loop` (0-based; tweens that add per loop use it).
  virtual void Apply(float eased, int loop) = 0;
  virtual void OnKilled() {}
  void SetDuration(double seconds) { duration_ = seconds; }
  bool started() const { return started_; }

 private:
  friend class Sequence;
  friend class TweenManager;
  bool TargetGone() const { return hasTarget_ && !target_.lock(); }
  // The manager's step: dt seconds of game time. Callbacks run here.
  void Advance(double dt);
  // Shows the tween `e` seconds after its delay (clamped to its duration); updates completion.
  void Render(double e, bool toEnd);
  // A sequence's child at `local` seconds after its place in the sequence (delay included).
  void RenderNested(double local);
  double Span() const;  // delay + every loop (endless loops count once), as a sequence places it
  void FinishComplete();
  void Run(const std::function<void()>& callback);

  double duration_;
  Ease ease_;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  float delay_ = 0;
  Ref<Object> target_;
  bool hasTarget_ = false;
  std::function<void()> onComplete_, onKill_;

  double position_ = 0;  // since the tween was made, delay included
  double elapsed_ = 0;
  int completedLoops_ = 0;
  int64_t createdFrame_ = 0;
  bool active_ = true;
  bool playing_ = true;
  bool started_ = false;
  bool complete_ = false;
  bool nested_ = false;  // played by a sequence, not by the manager
};

// A tween of one value between a start and an end.
class Tweener : public Tween {
 public:
  // Rounds every value it writes to whole units.
  Tweener& SetSnapping(bool snapping) {
    snapping_ = snapping;
    return *this;
  }
  bool snapping() const { return snapping_; }

 protected:
  using Tween::Tween;
  bool snapping_ = false;
};

// Tweens played one after another, with pauses between them. A tween appended to a sequence is
// played by it alone (the manager no longer moves it) and is killed with it.
class Sequence : public Tween {
 public:
  Sequence();
  Sequence& Append(const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(float seconds);
  size_t size() const { return children_.size(); }

 protected:
  void Apply(float eased, int loop) override;
  void OnKilled() override;

 private:
  struct Child {
    std::shared_ptr<Tween> tween;
    double at;
  };
  std::vector<Child> children_;
};

}  // namespace engine::tween
