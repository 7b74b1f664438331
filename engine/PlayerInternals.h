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
void Player::ForEachBehaviour(F&& f) {
  std::vector<std::shared_ptr<Behaviour>> snapshot;
  snapshot.reserve(behaviours_.size());
  size_t dead = 0;
  for (auto& w : behaviours_) {
    if (auto b = w.lock(); b && !b->IsDestroyed())
      snapshot.push_back(std::move(b));
    else
      ++dead;
  }
  if (dead > behaviours_.size() / 2)
    std::erase_if(behaviours_, [](const auto& w) {
      auto b = w.lock();
      return !b || b->IsDestroyed();
    });
  for (auto& b : snapshot)
    if (!b->IsDestroyed() && b->enabledState_) f(*b);
}

}  // namespace engine
