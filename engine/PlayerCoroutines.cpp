// The player's coroutine scheduler: routines started on behaviours, resumed at the phase their
// wait asks for (see Coroutine.h), nested routines run first, and stopped with their owner.
#include "engine/Player.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "engine/Debug.h"
#include "engine/PlayerInternals.h"

namespace engine {

namespace coro_detail {
long long FrameCount() {
  auto* p = Player::TryInstance();
  return p ? p->time().frameCount : 0;
}
long long PhaseTick() {
  auto* p = Player::TryInstance();
  return p ? p->phaseTick() : 0;
}
double GameTime() {
  auto* p = Player::TryInstance();
  return p ? p->time().time : 0;
}
}  // namespace coro_detail

CoroutineHandle Player::StartCoroutine(Behaviour& owner, Coroutine routine) {
  auto go = owner.gameObject().lock();
  if (owner.IsDestroyed() || !go || !go->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + owner.name() + "' is inactive!", &owner);
    return {};
  }
  CoroutineFrame frame = routine.Release();
  if (!frame) return {};
  auto r = std::make_unique<Routine>();
  r->id = nextRoutineId_++;
  r->owner = std::static_pointer_cast<Behaviour>(owner.shared_from_this());
  r->root = frame;
  Routine* raw = r.get();
  routines_.push_back(std::move(r));
  StepRoutine(*raw, Phase::Start);  // runs to its first wait, as the engine does
  return {raw->id};
}

void Player::StopCoroutine(CoroutineHandle handle) {
  for (auto& r : routines_)
    if (r->id == handle.id) {
      r->stopped = true;
      if (!r->running) r->DestroyFrame();
    }
}

void Player::StopAllCoroutines(const Behaviour& owner) {
  for (auto& r : routines_) {
    auto o = r->owner.lock();
    if (o.get() == &owner || !o) {
      r->stopped = true;
      if (!r->running) r->DestroyFrame();
    }
  }
}

size_t Player::runningCoroutines() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](const auto& r) { return !r->stopped && r->root; }));
}

bool Player::Ready(const CoroutinePromise& p, Phase phase) const {
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return phase == Phase::AfterUpdate && p.frame < time_.frameCount;
    case WaitKind::Seconds:
      return phase == Phase::AfterUpdate && p.frame < time_.frameCount && time_.time + 1e-9 >= p.until;
    case WaitKind::EndOfFrame: return phase == Phase::EndOfFrame && p.tick < phaseTick_;
    case WaitKind::FixedUpdate: return phase == Phase::AfterFixedUpdate && p.tick < phaseTick_;
    case WaitKind::Async: return phase == Phase::AfterUpdate && p.tick < phaseTick_ && (!p.op || p.op->isDone());
    case WaitKind::Until: return phase == Phase::AfterUpdate && p.tick < phaseTick_ && (!p.predicate || p.predicate());
    case WaitKind::Nested: return false;
  }
  return false;
}

bool Player::StepRoutine(Routine& r, Phase phase) {
  if (r.stopped || !r.root) return false;
  auto owner = r.owner.lock();
  auto go = owner ? owner->gameObject().lock() : nullptr;
  if (!owner || owner->IsDestroyed() || !go || !go->activeInHierarchy()) {
    r.stopped = true;
    r.DestroyFrame();
    return false;
  }
  r.running = true;
  std::vector<CoroutineFrame> chain;
  for (int guard = 0; guard < 100000 && !r.stopped; ++guard) {
    chain.assign(1, r.root);
    while (chain.back().promise().wait == WaitKind::Nested && chain.back().promise().child)
      chain.push_back(chain.back().promise().child);
    CoroutineFrame leaf = chain.back();
    if (leaf.done()) {
      std::exception_ptr error = leaf.promise().error;
      if (chain.size() == 1) {
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            ReportMessageException(e, owner.get());
          } catch (...) {
          }
        }
        r.stopped = true;
        break;
      }
      CoroutinePromise& parent = chain[chain.size() - 2].promise();
      parent.child.destroy();
      parent.child = {};
      parent.childError = error;
      parent.wait = WaitKind::None;
      chain[chain.size() - 2].resume();
      continue;
    }
    if (!Ready(leaf.promise(), phase)) break;
    leaf.promise().wait = WaitKind::None;
    leaf.promise().op.reset();
    leaf.promise().predicate = nullptr;
    leaf.resume();
  }
  r.running = false;
  if (r.stopped) {
    r.DestroyFrame();
    return false;
  }
  return true;
}

void Player::RunRoutines(Phase phase) {
  std::vector<Routine*> snapshot;
  snapshot.reserve(routines_.size());
  for (auto& r : routines_) snapshot.push_back(r.get());
  for (Routine* r : snapshot) StepRoutine(*r, phase);
  std::erase_if(routines_, [](const auto& r) { return !r->running && (r->stopped || !r->root); });
}

}  // namespace engine
