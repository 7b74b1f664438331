// Destroying many objects: N root objects, each with a child and a behaviour, destroyed by
// Object::Destroy and taken away at the end of the frame; then the same number torn down by the
// player's shutdown. The cost per object should stay flat from 1,000 to 100,000 objects. Each run
// checks that every object is gone.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace {

struct Probe : engine::Behaviour {
  static constexpr std::string_view kTypeName = "Probe";
  std::string_view TypeName() const override { return kTypeName; }
};

std::vector<engine::Ref<engine::GameObject>> Populate(int n) {
  std::vector<engine::Ref<engine::GameObject>> roots;
  roots.reserve(n);
  for (int i = 0; i < n; ++i) {
    auto go = engine::GameObject::New("o");
    go->AddComponent<Probe>();
    auto child = engine::GameObject::New("c");
    child->transform()->SetParent(go->transform());
    roots.push_back(go);
  }
  return roots;
}

void DestroyAtEndOfFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::PlayerConfig config;
    config.manualClock = true;
    engine::Player player(config);
    auto roots = Populate(n);
    state.ResumeTiming();
    for (auto& go : roots) engine::Object::Destroy(go.get());
    player.Step();
    if (player.objectCount() != 0) state.SkipWithError("objects left after the frame");
    state.PauseTiming();
    roots.clear();
    player.Shutdown();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void TeardownByShutdown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::PlayerConfig config;
    config.manualClock = true;
    engine::Player player(config);
    Populate(n);
    state.ResumeTiming();
    player.Shutdown();
    if (player.objectCount() != 0) state.SkipWithError("objects left after shutdown");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(DestroyAtEndOfFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TeardownByShutdown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
