#include "sim/ios/RunLoop.h"

#include <utility>

namespace sim {

MainRunLoop& MainRunLoop::Shared() {
  static MainRunLoop loop;
  return loop;
}

void MainRunLoop::Post(Block block) {
  if (!block) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(block));
}

size_t MainRunLoop::RunPending() {
  std::vector<Block> turn;
  {
    std::lock_guard lock(mutex_);
    turn.swap(pending_);
  }
  size_t ran = 0;
  try {
    for (; ran < turn.size(); ++ran) turn[ran]();
  } catch (...) {
    // The blocks after the failing one go back to the front, ahead of the ones posted since.
    std::lock_guard lock(mutex_);
    std::vector<Block> rest;
    for (size_t i = ran + 1; i < turn.size(); ++i) rest.push_back(std::move(turn[i]));
    for (auto& b : pending_) rest.push_back(std::move(b));
    pending_ = std::move(rest);
    throw;
  }
  return ran;
}

size_t MainRunLoop::RunUntilIdle(size_t maxTurns) {
  size_t turns = 0;
  while (turns < maxTurns && pending() > 0) {
    RunPending();
    ++turns;
  }
  return turns;
}

size_t MainRunLoop::pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void MainRunLoop::Clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

}  // namespace sim
