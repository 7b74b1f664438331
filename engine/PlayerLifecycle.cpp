// The player's lifecycle plumbing: Awake, OnEnable and queued Starts as behaviours are attached
// and activated, OnDisable, the application messages, and the teardown at the end of the run.
#include "engine/Player.h"

#include "engine/Debug.h"
#include "engine/PlayerInternals.h"
#include "engine/Transform.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

void Player::OnComponentAttached(const std::shared_ptr<Component>& c) {
  auto b = std::dynamic_pointer_cast<Behaviour>(c);
  if (!b) return;
  uint8_t skips = 0;
  if (auto known = missingMessages_.find(typeid(*b)); known != missingMessages_.end()) skips = known->second;
  b->liveSlot_ = behaviours_.size();
  behaviours_.push_back({b, skips});
  auto go = b->gameObject().lock();
  if (go && go->activeInHierarchy()) ActivateBehaviour(*b);
}

void Player::ReleaseBehaviour(Behaviour& b) {
  const size_t slot = b.liveSlot_;
  if (slot >= behaviours_.size() || behaviours_[slot].behaviour.get() != &b) return;  // another player's
  b.liveSlot_ = SIZE_MAX;
  if (walkDepth_ > 0) {
    releaseAfterWalk_.push_back(slot);
    return;
  }
  auto last = std::move(behaviours_[slot].behaviour);  // the caller still holds the object
  ++releasedBehaviours_;
}

void Player::NoteMessageMissing(Behaviour& b, uint8_t message) {
  missingMessages_[typeid(b)] |= message;
  SkipFrameMessages(b, message);
}

void Player::SkipFrameMessages(Behaviour& b, uint8_t messages) {
  const size_t slot = b.liveSlot_;
  // While its release waits for a walk to end the slot is no longer the behaviour's.
  if (slot < behaviours_.size() && behaviours_[slot].behaviour.get() == &b) behaviours_[slot].skips |= messages;
}

void Player::EndBehaviourWalk() {
  if (walkDepth_ > 1) {
    --walkDepth_;
    return;
  }
  // Still counted as a walk while the held objects go: destructors that destroy further
  // objects add their slots to the batch, and nothing compacts the list under this loop.
  while (!releaseAfterWalk_.empty()) {
    auto slots = std::exchange(releaseAfterWalk_, {});
    for (size_t slot : slots) {
      auto last = std::move(behaviours_[slot].behaviour);
      ++releasedBehaviours_;
    }
  }
  walkDepth_ = 0;
}

void Player::CompactBehaviours() {
  std::erase_if(behaviours_, [](const LiveBehaviour& e) { return !e.behaviour; });
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i].behaviour->liveSlot_ = i;
  releasedBehaviours_ = 0;
}

void Player::ActivateBehaviour(Behaviour& b) {
  auto keep = b.shared_from_this();
  if (!b.awoken_) {
    b.awoken_ = true;
    Safely(&b, [&] { b.Awake(); });
  }
  if (!b.enabled_ || b.enabledState_ || !b.isActiveAndEnabled()) return;
  b.enabledState_ = true;
  Safely(&b, [&] { b.OnEnable(); });
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    pendingStarts_.push_back(std::static_pointer_cast<Behaviour>(keep));
  }
}

void Player::DeactivateBehaviour(Behaviour& b) {
  if (!b.enabledState_) return;
  auto keep = b.shared_from_this();
  b.enabledState_ = false;
  Safely(&b, [&] { b.OnDisable(); });
}

void Player::RunStarts() {
  // Starts may add components whose Start is due in this same pass.
  for (int round = 0; round < 1000 && !pendingStarts_.empty(); ++round) {
    auto batch = std::exchange(pendingStarts_, {});
    for (auto& w : batch) {
      auto b = w.lock();
      if (!b) continue;
      b->startQueued_ = false;
      if (b->started_ || b->IsDestroyed() || !b->enabledState_) continue;
      b->started_ = true;
      Safely(b.get(), [&] { b->Start(); });
    }
  }
}

void Player::SendApplicationPause(bool paused) {
  ForEachBehaviour(0, [&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationPause(paused); }); });
}

void Player::SendApplicationFocus(bool focused) {
  ForEachBehaviour(0, [&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationFocus(focused); }); });
}

void Player::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachBehaviour(0, [&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationQuit(); }); });
  for (int round = 0; round < 100 && objectCount() > 0; ++round) {
    std::vector<std::shared_ptr<GameObject>> live, roots;
    for (auto& go : objects_)
      if (go) (!go->transform() || !go->transform()->parent() ? roots : live).push_back(go);
    if (roots.empty()) roots = std::move(live);
    for (auto& go : roots) Object::DestroyImmediate(go.get());
  }
  destroyQueue_.clear();
  timedDestroys_.clear();
  for (auto& e : behaviours_)
    if (e.behaviour) e.behaviour->liveSlot_ = SIZE_MAX;
  behaviours_.clear();
  releasedBehaviours_ = 0;
  pollers_.clear();
  try {
    prefs_.Save();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
  audio_->Close();
}

}  // namespace engine
