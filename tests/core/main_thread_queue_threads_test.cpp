#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/utility/MainThreadQueue.h"
#include "tests/support/CaptureLog.h"

using core::MainThreadQueue;

namespace {
engine::Coroutine Record(std::vector<std::pair<int, int>>* seen, int thread, int index) {
  seen->emplace_back(thread, index);
  co_return;
}
}  // namespace

// Many threads post while the main thread runs frames: every action runs on the main thread,
// none is lost or run twice, and each thread's actions keep the order they were posted in.
TEST(MainThreadQueueThreads, ManyPostersKeepTheirOrderAndLoseNothing) {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  MainThreadQueue::EnsureInstance();

  constexpr int kThreads = 8;
  constexpr int kActions = 5000;
  constexpr int kRoutines = 50;
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::pair<int, int>> seen;  // touched on the main thread only
  std::vector<std::pair<int, int>> routines;
  std::atomic<bool> offMain{false};
  std::atomic<int> done{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kActions; ++i) {
        MainThreadQueue::Enqueue([&, t, i] {
          if (std::this_thread::get_id() != mainThread) offMain = true;
          seen.emplace_back(t, i);
        });
        if (i < kRoutines) MainThreadQueue::Post(Record(&routines, t, i));
      }
      ++done;
    });
  for (int frame = 0;
       frame < 100000 && (done < kThreads || seen.size() < size_t{kThreads} * kActions); ++frame)
    player.Step();
  for (auto& th : threads) th.join();
  player.Step();

  EXPECT_FALSE(offMain);
  ASSERT_EQ(seen.size(), size_t{kThreads} * kActions);
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : seen) ASSERT_EQ(i, next[t]++) << "thread " << t;
  EXPECT_EQ(routines.size(), size_t{kThreads} * kRoutines);
  EXPECT_TRUE(capture.log->Exceptions().empty());
}
