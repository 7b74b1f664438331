#pragma once
// The phone's main run loop: blocks posted from any thread run on the thread that turns the loop
// (the host turns it once per frame on the engine's main thread). Blocks posted while a turn runs
// wait for the next turn, so a chain of callbacks advances one step per turn. Work registered
// with AtEndOfTurn runs once when the turn's blocks are done (a framework writes its files there,
// once per turn, however many changes the turn made).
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
  // ends the turn; the blocks after it run at the next turn. When `stop` answers true before a
  // block, the turn ends there and the rest wait for the next turn. The end-of-turn work runs in
  // every case (before a block's exception goes on).
  size_t RunPending(const std::function<bool()>& stop = {});
  // Runs `block` once at the end of the turn running on this thread, or, outside a turn, at the
  // end of the next one. Main thread.
  void AtEndOfTurn(Block block);
  // Whether this thread is running a turn.
  static bool InTurn();
  // Turns the loop until nothing is pending or `maxTurns` turns ran; returns the turns run.
  size_t RunUntilIdle(size_t maxTurns = 1000);
  size_t pending() const;
  // Drops every pending block (the process ended).
  void Clear();

 private:
  mutable std::mutex mutex_;
  void RunEndOfTurn();
  std::vector<Block> pending_;
  std::vector<Block> endOfTurn_;
};

}  // namespace sim
