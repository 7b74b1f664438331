#pragma once
// For the player's own sources (Player*.cpp) only: the scheduler's record of a running routine,
// and the walk over live behaviours that the frame loop and the lifecycle share.
#include <memory>
#include <vector>

#include "engine/Player.h"

namespace engine {

struct Player::Routine {
  int id;
  std::weak_ptr<Behaviour> owner;
  CoroutineFrame root;
  bool running = false;
  bool stopped = false;
  void DestroyFrame() {
    if (root) root.destroy();
    root = {};
  }
};

template <class F>
void Player::ForEachBehaviour(uint8_t message, F&& f) {
  if (walkDepth_ == 0 && releasedBehaviours_ > behaviours_.size() / 2) CompactBehaviours();
  ++walkDepth_;
  struct EndWalk {
    Player* player;
    ~EndWalk() { player->EndBehaviourWalk(); }
  } end{this};
  // Behaviours attached by these calls wait for the next walk; the list may grow meanwhile, so
  // each entry is read by index.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    const LiveBehaviour& entry = behaviours_[i];
    if (entry.skips & message) continue;
    Behaviour* b = entry.behaviour.get();
    if (b && !b->IsDestroyed() && b->enabledState_) f(*b);
  }
}

}  // namespace engine
