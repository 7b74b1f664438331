#include "sim/ios/RunLoop.h"

#include <exception>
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

namespace {
thread_local bool t_inTurn = false;
}  // namespace

bool MainRunLoop::InTurn() { return t_inTurn; }

void MainRunLoop::AtEndOfTurn(Block block) {
  if (!block) return;
  std::lock_guard lock(mutex_);
  endOfTurn_.push_back(std::move(block));
}

void MainRunLoop::RunEndOfTurn() {
  std::vector<Block> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(endOfTurn_);
  }
  // Every piece runs even when one fails; the first failure goes on afterwards.
  std::exception_ptr failure;
  for (auto& b : work) {
    try {
      b();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

size_t MainRunLoop::RunPending(const std::function<bool()>& stop) {
  std::vector<Block> turn;
  {
    std::lock_guard lock(mutex_);
    turn.swap(pending_);
  }
  const bool outer = !t_inTurn;
  t_inTurn = true;
  // The blocks from `from` on go back to the front, ahead of the ones posted since.
  auto putBack = [&](size_t from) {
    std::lock_guard lock(mutex_);
    std::vector<Block> rest;
    for (size_t i = from; i < turn.size(); ++i) rest.push_back(std::move(turn[i]));
    for (auto& b : pending_) rest.push_back(std::move(b));
    pending_ = std::move(rest);
  };
  auto endTurn = [&] {
    if (!outer) return;
    t_inTurn = false;
    RunEndOfTurn();
  };
  size_t ran = 0;
  try {
    for (; ran < turn.size(); ++ran) {
      if (stop && stop()) {
        putBack(ran);
        break;
      }
      turn[ran]();
    }
  } catch (...) {
    putBack(ran + 1);
    try {
      endTurn();
    } catch (...) {
    }
    throw;
  }
  endTurn();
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
  endOfTurn_.clear();
}

}  // namespace sim
