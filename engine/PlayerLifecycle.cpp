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
  behaviours_.push_back(b);
  auto go = b->gameObject().lock();
  if (go && go->activeInHierarchy()) ActivateBehaviour(*b);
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
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationPause(paused); }); });
}

void Player::SendApplicationFocus(bool focused) {
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationFocus(focused); }); });
}

void Player::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationQuit(); }); });
  for (int round = 0; round < 100 && !objects_.empty(); ++round) {
    std::vector<std::shared_ptr<GameObject>> roots;
    for (auto& go : objects_)
      if (!go->transform() || !go->transform()->parent()) roots.push_back(go);
    if (roots.empty()) roots = objects_;
    for (auto& go : roots) Object::DestroyImmediate(go.get());
  }
  destroyQueue_.clear();
  timedDestroys_.clear();
  pollers_.clear();
  try {
    prefs_.Save();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
  audio_->Close();
}

}  // namespace engine
