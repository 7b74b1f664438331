// The main-thread queue's per-frame cost: an update with nothing pending (one flag read, no lock)
// and a batch of actions, side by side with a plain locked std::deque drained every frame.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

#include "core/utility/MainThreadQueue.h"

namespace {

void BM_QueueUpdateIdle(benchmark::State& state) {
  engine::Player player;
  core::MainThreadQueue::EnsureInstance();
  auto* queue = core::MainThreadQueue::Instance().get();  // not through the handle: measure Update
  for (auto _ : state) queue->Update();
}
BENCHMARK(BM_QueueUpdateIdle);

void BM_LockedDequeIdle(benchmark::State& state) {
  std::mutex lock;
  std::deque<std::function<void()>> pending;
  for (auto _ : state) {
    std::lock_guard guard(lock);
    benchmark::DoNotOptimize(pending.empty());
  }
}
BENCHMARK(BM_LockedDequeIdle);

void BM_QueueBatch(benchmark::State& state) {
  engine::Player player;
  core::MainThreadQueue::EnsureInstance();
  auto* queue = core::MainThreadQueue::Instance().get();
  int64_t ran = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) core::MainThreadQueue::Enqueue([&ran] { ++ran; });
    queue->Update();
  }
  benchmark::DoNotOptimize(ran);
  if (ran != static_cast<int64_t>(state.iterations()) * state.range(0)) state.SkipWithError("not every action ran");
  state.SetItemsProcessed(ran);
}
BENCHMARK(BM_QueueBatch)->Arg(1)->Arg(64);

void BM_LockedDequeBatch(benchmark::State& state) {
  std::mutex lock;
  std::deque<std::function<void()>> pending;
  int64_t ran = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::lock_guard guard(lock);
      pending.emplace_back([&ran] { ++ran; });
    }
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard guard(lock);
      batch.swap(pending);
    }
    for (auto& action : batch) action();
  }
  benchmark::DoNotOptimize(ran);
  if (ran != static_cast<int64_t>(state.iterations()) * state.range(0)) state.SkipWithError("not every action ran");
  state.SetItemsProcessed(ran);
}
BENCHMARK(BM_LockedDequeBatch)->Arg(1)->Arg(64);

}  // namespace
