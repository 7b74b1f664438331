#pragma once
// The phone's main run loop: blocks posted from any thread run on the thread that turns the loop
// (the host turns it once per frame on the engine's main thread). Blocks posted while a turn runs
// wait for the next turn, so a chain of callbacks advances one step per turn.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

class MainRunLoop {
 public:
  using Block = std::function<void()>;
  static MainRunLoop& Shared();

  // Any thread.
  void Post(Block block);
  // Runs the blocks posted before this turn, in order; returns how many ran. A block that throws
  // ends the turn; the blocks after it run at the next turn.
  size_t RunPending();
  // Turns the loop until nothing is pending or `maxTurns` turns ran; returns the turns run.
  size_t RunUntilIdle(size_t maxTurns = 1000);
  size_t pending() const;
  // Drops every pending block (the process ended).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Block> pending_;
};

}  // namespace sim
