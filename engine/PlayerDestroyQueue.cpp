// The player's destroy queue: Destroy takes effect at the end of the frame, a delayed Destroy at
// the end of the frame in which its delay has passed.
#include "engine/Player.h"

namespace engine {

void Player::QueueDestroy(std::shared_ptr<Object> obj) { destroyQueue_.push_back(std::move(obj)); }

void Player::QueueDestroy(std::shared_ptr<Object> obj, double delay) {
  timedDestroys_.push_back({obj, time_.time + delay});
}

void Player::ProcessDestroys() {
  // Due delayed destroys join this frame's queue (due as a wait for seconds would resume).
  std::erase_if(timedDestroys_, [&](const TimedDestroy& d) {
    auto obj = d.obj.lock();
    if (!obj || obj->destroyed_) return true;
    if (time_.time + 1e-9 < d.at) return false;
    Object::Destroy(obj.get());
    return true;
  });
  for (int round = 0; round < 100 && !destroyQueue_.empty(); ++round) {
    auto batch = std::exchange(destroyQueue_, {});
    for (auto& obj : batch) {
      obj->pendingDestroy_ = false;
      Object::DestroyImmediate(obj.get());
    }
  }
}

}  // namespace engine
