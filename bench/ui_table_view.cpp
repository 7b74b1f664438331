// One frame of scrolling a table view (move the scroll position, run the frame: the visible
// rows follow in LateUpdate) over 1,000 and 100,000 rows of mixed heights. Lookups are binary
// searches over kept running sums and only rows that enter or leave are touched, so the two
// sizes should cost about the same. Beside it, what a screen without the table would do each
// frame with one object per row: place every row.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Player.h"
#include "tests/ui/TableViewRig.h"

namespace {

using reelhost::test::MixedHeights;
using reelhost::test::TableRig;

// Scrolls back and forth over the same stretch for every size, 37 units a frame.
constexpr float kStep = 37.0f;
constexpr float kStretch = 20000.0f;

void BM_TableViewScrollFrame(benchmark::State& state) {
  engine::Player player;
  TableRig rig;
  rig.source->heights = MixedHeights(static_cast<int>(state.range(0)));
  rig.table->ReloadData();
  player.Step();
  float y = 0, step = kStep;
  int moved = 0, lastStart = rig.table->VisibleRange().start;
  for (auto _ : state) {
    y += step;
    if (y > kStretch || y < 0) step = -step;
    rig.table->SetScrollPosition(y);
    player.Step();
    if (rig.table->VisibleRange().start != lastStart) ++moved;
    lastStart = rig.table->VisibleRange().start;
  }
  if (state.iterations() > 60 && moved == 0) state.SkipWithError("the visible range never moved");
  if (rig.table->VisibleCells().size() != static_cast<size_t>(rig.table->VisibleRange().length))
    state.SkipWithError("the visible cells do not match the visible range");
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["rangeMoves"] = moved;
}
BENCHMARK(BM_TableViewScrollFrame)->Arg(1000)->Arg(100000);

// The plain way: one cell object per row, and a layout pass that places every row each frame
// (what a vertical group over all rows does), here reduced to the positions alone.
void BM_PlaceEveryRowPerFrame(benchmark::State& state) {
  const std::vector<float> heights = MixedHeights(static_cast<int>(state.range(0)));
  std::vector<float> tops(heights.size());
  float y = 0, step = kStep;
  int first = -1;
  for (auto _ : state) {
    y += step;
    if (y > kStretch || y < 0) step = -step;
    float top = 0;
    first = -1;
    for (size_t i = 0; i < heights.size(); ++i) {
      tops[i] = top;
      top += heights[i] + 4;
      if (first < 0 && top >= y) first = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(tops.data());
    benchmark::ClobberMemory();
  }
  if (first < 0) state.SkipWithError("no visible row found");
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PlaceEveryRowPerFrame)->Arg(1000)->Arg(100000);

}  // namespace
