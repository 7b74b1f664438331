#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Player.h"
#include "tests/support/CaptureLog.h"
#include "tests/ui/TableViewRig.h"
#include "ui/settings/UiSettings.h"
#include "ui/tableview/RangeIntExtensions.h"
#include "ui/tableview/TableView.h"

using namespace reelhost::test;
using engine::RangeInt;

namespace {

// What the table should show, worked out the plain way: kept heights with the spacing of every
// row after the first, their bottoms by a running sum, and rows found by a linear scan.
struct Expected {
  RangeInt range;
  float topSpacer = 0, bottomSpacer = 0;
};

Expected Recompute(const std::vector<float>& heights, float spacing, float padTop, float padBottom, float viewHeight,
                   float position) {
  std::vector<float> bottoms;
  float sum = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    sum += heights[i] + (i > 0 ? spacing : 0.0f);
    bottoms.push_back(sum);
  }
  auto find = [&](float y) {
    for (size_t i = 0; i < bottoms.size(); ++i)
      if (bottoms[i] >= y) return static_cast<int>(i);
    return static_cast<int>(bottoms.size()) - 1;
  };
  const float a = std::max(position - padTop, 0.0f), c = std::max(padTop - position, 0.0f);
  const int first = find(a), last = std::max(find(a + viewHeight - c), first);
  Expected e;
  e.range = {first, last - first + 1};
  e.topSpacer = first > 0 ? bottoms[static_cast<size_t>(first - 1)] : 0.0f;
  const float contentHeight = bottoms.back() + padTop + padBottom;
  e.bottomSpacer = contentHeight - bottoms[static_cast<size_t>(last)] - padTop - padBottom - spacing;
  return e;
}

struct TableFixture : testing::Test {
  engine::Player player;
  TableRig rig;

  void Load(std::vector<float> heights) {
    rig.source->heights = std::move(heights);
    rig.table->ReloadData();
  }
  void ScrollTo(float y) {
    rig.table->SetScrollPosition(y);
    player.Step();
  }
  // The content's children, in order: the top spacer, the visible cells by row, the bottom one.
  void ExpectContentOrder() {
    auto& t = *rig.table;
    ASSERT_EQ(rig.content->childCount(), static_cast<int>(t.VisibleCells().size()) + 2);
    EXPECT_EQ(rig.content->GetChild(0).get(), t.TopSpacer()->transform().get());
    int i = 1;
    for (auto& [row, cell] : t.VisibleCells()) EXPECT_EQ(rig.content->GetChild(i++).get(), cell->transform().get()) << row;
    EXPECT_EQ(rig.content->GetChild(i).get(), t.BottomSpacer()->transform().get());
  }
  void ExpectMatchesRecomputation() {
    auto& t = *rig.table;
    const auto e = Recompute(rig.source->heights, rig.group->spacing, 10, 6, 500, t.ScrollPosition());
    EXPECT_EQ(t.VisibleRange(), e.range);
    EXPECT_FLOAT_EQ(t.TopSpacer()->preferredHeight, e.topSpacer);
    EXPECT_NEAR(t.BottomSpacer()->preferredHeight, e.bottomSpacer, 0.05f);
    EXPECT_EQ(t.TopSpacer()->gameObject()->activeSelf(), e.topSpacer > 0);
    EXPECT_EQ(t.BottomSpacer()->gameObject()->activeSelf(), t.BottomSpacer()->preferredHeight > 0);
    ASSERT_EQ(t.VisibleCells().size(), static_cast<size_t>(e.range.length));
    for (int row = e.range.start; row < e.range.end(); ++row) {
      auto cell = t.GetVisibleCell(row);
      ASSERT_TRUE(cell) << row;
      EXPECT_EQ(cell->gameObject()->GetComponent<engine::LayoutElement>()->preferredHeight,
                rig.source->heights[static_cast<size_t>(row)]);
    }
    ExpectContentOrder();
  }
};

// ---- 10,000 rows of mixed heights against the plain recomputation ----

class ScrollOffsets : public TableFixture, public testing::WithParamInterface<float> {};

TEST_P(ScrollOffsets, VisibleRowsAndSpacersMatchAPlainRecomputation) {
  Load(MixedHeights(10000));
  ScrollTo(GetParam());
  ExpectMatchesRecomputation();
}

INSTANTIATE_TEST_SUITE_P(Offsets, ScrollOffsets,
                         testing::Values(0.0f, 3.0f, 10.0f, 44.0f, 57.5f, 499.0f, 1234.5f, 77777.0f, 345678.0f,
                                         674000.0f, 1.0e9f, -50.0f));

TEST_F(TableFixture, AReloadSizesTheContentAndAsksEachHeightOnce) {
  Load(MixedHeights(10000));
  const auto& h = rig.source->heights;
  float sum = 0;
  for (size_t i = 0; i < h.size(); ++i) sum += h[i] + (i > 0 ? 4.0f : 0.0f);
  EXPECT_FLOAT_EQ(rig.content->sizeDelta().y, sum + 10 + 6);
  EXPECT_EQ(rig.source->countCalls, 1);
  EXPECT_EQ(rig.source->heightCalls, 10000);
  EXPECT_EQ(rig.source->cellCalls, rig.table->VisibleRange().length) << "cells only for the rows in view";
  EXPECT_FALSE(rig.table->IsEmpty());
  ExpectMatchesRecomputation();
}

TEST_F(TableFixture, ScrollingThroughTheListTracksTheRecomputationAndTheEvents) {
  Load(MixedHeights(10000));
  std::set<int> shown(rig.table->VisibleCells().size() ? std::set<int>{} : std::set<int>{});
  for (auto& [row, cell] : rig.table->VisibleCells()) shown.insert(row);
  rig.table->RowVisibilityChanged->AddListener([&](int row, bool visible) {
    if (visible)
      EXPECT_TRUE(shown.insert(row).second) << "shown twice: " << row;
    else
      EXPECT_EQ(shown.erase(row), 1u) << "hidden but not shown: " << row;
  });
  for (float y = 0; y < 30000; y += 173.25f) {
    ScrollTo(y);
    ExpectMatchesRecomputation();
    std::set<int> cells;
    for (auto& [row, cell] : rig.table->VisibleCells()) cells.insert(row);
    ASSERT_EQ(shown, cells);
  }
}

// ---- one row's height ----

TEST_F(TableFixture, ReloadRowAboveTheViewMovesEveryLaterRow) {
  Load(MixedHeights(10000));
  ScrollTo(50000);
  const float before = rig.table->RowPosition(6000, true);
  const float contentBefore = rig.content->sizeDelta().y;
  rig.source->heights[3] += 25;
  rig.table->ReloadRow(3);
  EXPECT_FLOAT_EQ(rig.table->RowPosition(6000, true), before + 25) << "at once, before any frame";
  EXPECT_FLOAT_EQ(rig.content->sizeDelta().y, contentBefore + 25);
  EXPECT_TRUE(rig.table->PositionChanged());
  EXPECT_EQ(rig.source->heightCalls, 10001) << "only that row's height is asked again";
  player.Step();
  ExpectMatchesRecomputation();
}

TEST_F(TableFixture, ReloadRowOfAVisibleRowResizesItsCell) {
  Load(MixedHeights(100));
  rig.source->heights[2] = 130;
  rig.table->ReloadRow(2);
  EXPECT_EQ(rig.table->GetVisibleCell(2)->gameObject()->GetComponent<engine::LayoutElement>()->preferredHeight, 130);
  player.Step();
  ExpectMatchesRecomputation();
}

TEST_F(TableFixture, RowPositionsCountTheSpacingAboveEachRow) {
  Load({10, 20, 30});  // spacing 4, top padding 10
  EXPECT_FLOAT_EQ(rig.table->RowPosition(0, true), 10);
  EXPECT_FLOAT_EQ(rig.table->RowPosition(0, false), 20);
  EXPECT_FLOAT_EQ(rig.table->RowPosition(1, true), 24) << "the top of row 1 is below the spacing, not on it";
  EXPECT_FLOAT_EQ(rig.table->RowPosition(1, false), 44);
  EXPECT_FLOAT_EQ(rig.table->RowPosition(2, true), 48);
  EXPECT_FLOAT_EQ(rig.table->RowPosition(2, false), 78);
  EXPECT_THROW(rig.table->RowPosition(3, true), ui::RowIndexError);
  EXPECT_THROW(rig.table->RowPosition(-1, false), ui::RowIndexError);
  EXPECT_THROW(rig.table->ReloadRow(3), ui::RowIndexError);
}

// ---- the row search ----

struct FindCase {
  float y;
  int row;
};
class FindRowCases : public TableFixture, public testing::WithParamInterface<FindCase> {};

TEST_P(FindRowCases, FindsTheFirstRowWhoseBottomIsAtOrBelowTheOffset) {
  Load({10, 20, 30, 40});  // bottoms without padding: 10, 34, 68, 112
  EXPECT_EQ(rig.table->FindRow(GetParam().y), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Edges, FindRowCases,
                         testing::Values(FindCase{-100, 0}, FindCase{0, 0}, FindCase{10, 0}, FindCase{10.01f, 1},
                                         FindCase{34, 1}, FindCase{35, 2}, FindCase{68, 2}, FindCase{111.9f, 3},
                                         FindCase{112, 3}, FindCase{1e6f, 3}));

TEST_F(TableFixture, FindRowOfOneRowAndOfNoRows) {
  Load({50});
  EXPECT_EQ(rig.table->FindRow(-1), 0);
  EXPECT_EQ(rig.table->FindRow(500), 0);
  Load({});
  EXPECT_EQ(rig.table->FindRow(0), -1);
}

// ---- pools ----

TEST_F(TableFixture, PoolsNeverHoldMoreThanTheVisibleCountPlusOnePerIdentifier) {
  rig.source->identifier = [](int row) { return row % 3 == 0 ? std::string("wide") : std::string("plain"); };
  Load(MixedHeights(10000));
  size_t mostVisible = rig.table->VisibleCells().size();
  for (float y = 0; y < 40000; y += 61.5f) {
    ScrollTo(y);
    mostVisible = std::max(mostVisible, rig.table->VisibleCells().size());
    for (const char* id : {"wide", "plain"}) ASSERT_LE(rig.table->PoolSize(id), mostVisible + 1) << id << " at " << y;
  }
  EXPECT_LE(static_cast<size_t>(rig.source->made), 2 * (mostVisible + 1)) << "cells are reused, not made anew";
  for (float y = 40000; y > 0; y -= 4000) ScrollTo(y);  // a far jump recycles everything at once
  EXPECT_LE(static_cast<size_t>(rig.source->made), 2 * (mostVisible + 1));
}

TEST_F(TableFixture, TheCellParkedLongestIsReusedFirst) {
  Load(std::vector<float>(1000, 100.0f));
  const auto before = rig.table->VisibleCells();
  ASSERT_GE(before.size(), 2u);
  // A jump parks the shown cells from the last row up, so the last row's cell waited longest
  // and serves the first new row.
  ScrollTo(50000);
  EXPECT_EQ(rig.table->GetVisibleCell(rig.table->VisibleRange().start), before.rbegin()->second);
  EXPECT_FALSE(rig.table->DequeueReusableCell("no such pool"));
}

TEST_F(TableFixture, ACellWithoutAnIdentifierIsDestroyedWhenItLeaves) {
  rig.source->identifier = [](int row) { return row == 0 ? std::string() : std::string("plain"); };
  Load(MixedHeights(1000));
  auto first = rig.table->GetVisibleCell(0);
  ASSERT_TRUE(first);
  ScrollTo(2000);
  player.Step();  // destruction is at the end of the frame
  EXPECT_FALSE(first);
  EXPECT_EQ(rig.table->PoolSize(""), 0u);
  EXPECT_FALSE(rig.table->DequeueReusableCell(""));
}

// ---- scrolling ----

TEST_F(TableFixture, ScrollingByLessThanARowChangesNoCell) {
  Load(std::vector<float>(100, 100.0f));
  ScrollTo(1000);
  auto cells = rig.table->VisibleCells();
  int events = 0;
  rig.table->RowVisibilityChanged->AddListener([&](int, bool) { ++events; });
  ScrollTo(1030);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(rig.table->VisibleCells(), cells);
}

TEST_F(TableFixture, AJumpPastTheShownRowsRecyclesEveryCell) {
  Load(std::vector<float>(1000, 100.0f));
  const auto before = rig.table->VisibleRange();
  int hidden = 0, shown = 0;
  rig.table->RowVisibilityChanged->AddListener([&](int, bool visible) { (visible ? shown : hidden) += 1; });
  ScrollTo(50000);
  EXPECT_EQ(hidden, before.length);
  EXPECT_EQ(shown, rig.table->VisibleRange().length);
  EXPECT_EQ(rig.source->made, std::max(before.length, rig.table->VisibleRange().length))
      << "the parked cells serve the new rows";
  ExpectMatchesRecomputation();
}

TEST_F(TableFixture, TheScrollPositionIsClampedToZeroAndToTheLastRowsTop) {
  Load(MixedHeights(200));
  const float end = rig.table->RowPosition(199, true);
  rig.table->SetScrollPosition(end + 5000);
  EXPECT_NEAR(rig.table->ScrollPosition(), end, 0.05f);
  rig.table->SetScrollPosition(-300);
  EXPECT_FLOAT_EQ(rig.table->ScrollPosition(), 0);
  player.Step();
  EXPECT_FALSE(rig.table->PositionChanged());
  rig.table->SetScrollPosition(0);
  EXPECT_FALSE(rig.table->PositionChanged()) << "the stored value again does nothing";
}

TEST_F(TableFixture, TheScrollRectFollowsTheScrollPositionAndTheTableFollowsTheScrollRect) {
  Load(MixedHeights(200));
  rig.table->SetScrollPosition(1000);
  EXPECT_NEAR(rig.content->anchoredPosition().y, 1000, 0.05f);
  EXPECT_NEAR(rig.scroll->verticalNormalizedPosition(), 1 - 1000 / rig.table->ScrollableHeight(), 1e-5f);
  rig.scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(rig.table->ScrollPosition(), rig.table->ScrollableHeight() / 2, 0.05f);
  player.Step();
  ExpectMatchesRecomputation();
}

// ---- small lists ----

TEST_F(TableFixture, AListOfOneRowIsThatRowAndThePadding) {
  Load({70});
  EXPECT_FLOAT_EQ(rig.content->sizeDelta().y, 70 + 10 + 6);
  EXPECT_EQ(rig.table->VisibleRange(), (RangeInt{0, 1}));
}

TEST_F(TableFixture, AViewTallerThanTheListShowsEveryRow) {
  Load({50, 60, 70});
  EXPECT_EQ(rig.table->VisibleRange(), (RangeInt{0, 3}));
  EXPECT_FLOAT_EQ(rig.table->BottomSpacer()->preferredHeight, -4) << "minus the spacing";
  EXPECT_FALSE(rig.table->BottomSpacer()->gameObject()->activeSelf());
  EXPECT_FALSE(rig.table->TopSpacer()->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(rig.table->ScrollableHeight(), 0);
}

TEST_F(TableFixture, AReloadToNoRowsEmptiesTheTableButKeepsItsSizes) {
  Load(MixedHeights(500));
  ScrollTo(3000);
  const float contentHeight = rig.content->sizeDelta().y;
  const float top = rig.table->TopSpacer()->preferredHeight, bottom = rig.table->BottomSpacer()->preferredHeight;
  const float position = rig.table->ScrollPosition();
  Load({});
  EXPECT_TRUE(rig.table->IsEmpty());
  EXPECT_TRUE(rig.table->VisibleCells().empty());
  EXPECT_EQ(rig.table->VisibleRange(), (RangeInt{0, 0}));
  EXPECT_EQ(rig.content->sizeDelta().y, contentHeight);
  EXPECT_EQ(rig.table->TopSpacer()->preferredHeight, top);
  EXPECT_EQ(rig.table->BottomSpacer()->preferredHeight, bottom);
  rig.table->SetScrollPosition(10);
  player.Step();
  EXPECT_EQ(rig.table->ScrollPosition(), position);
  // The old rows' heights and sums are gone with them.
  EXPECT_EQ(rig.table->RowCount(), 0);
  EXPECT_THROW(rig.table->RowPosition(0, true), ui::RowIndexError);
  EXPECT_THROW(rig.table->ReloadRow(0), ui::RowIndexError);
  Load(MixedHeights(20));  // and it fills again
  ExpectMatchesRecomputation();
}

// ---- errors ----

TEST_F(TableFixture, ReloadErrorsAreTypedAndChangeNothing) {
  rig.source->countOverride = -3;
  EXPECT_THROW(Load({}), ui::NegativeRowCountError);
  EXPECT_TRUE(rig.table->IsEmpty());

  rig.source->countOverride = 0;
  rig.source->giveNoCell = true;
  EXPECT_THROW(Load({10, 20}), ui::MissingCellError);

  rig.table->SetDataSource({});
  EXPECT_THROW(rig.table->ReloadData(), ui::TableViewSetupError);
}

TEST_F(TableFixture, AReloadWithoutALayoutGroupIsLoggedAndChangesNothing) {
  CaptureScope capture;
  engine::Object::DestroyImmediate(rig.group.get());
  auto fresh = engine::GameObject::New("Bare");
  fresh->SetActive(false);
  fresh->AddComponent<engine::RectTransform>();
  auto content = engine::GameObject::New("Content")->AddComponent<engine::RectTransform>();
  content->SetParent(fresh->transform());
  fresh->AddComponent<engine::ScrollRect>()->content = content;
  auto table = fresh->AddComponent<ui::TableView>();
  fresh->SetActive(true);
  table->SetDataSource(rig.source);
  rig.source->heights = {10, 20};
  table->ReloadData();
  EXPECT_EQ(capture.log->CountContaining(ui::settings::kTableViewNoLayoutGroup), 1u);
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_EQ(rig.source->countCalls, 0);
}

TEST_F(TableFixture, ATableWithoutAScrollRectSaysSoAtReload) {
  auto bare = engine::GameObject::New("NoScroll");
  bare->AddComponent<engine::RectTransform>();
  bare->AddComponent<engine::VerticalLayoutGroup>();
  auto table = bare->AddComponent<ui::TableView>();
  table->SetDataSource(rig.source);
  EXPECT_THROW(table->ReloadData(), ui::TableViewSetupError);
}

TEST(RangeIntExtensions, LastIsTheFinalIndexAndAnEmptyRangeHasNone) {
  EXPECT_EQ(ui::RangeIntExtensions::Last({5, 3}), 7);
  EXPECT_EQ(ui::RangeIntExtensions::Last({0, 1}), 0);
  try {
    ui::RangeIntExtensions::Last({4, 0});
    FAIL() << "no exception";
  } catch (const ui::EmptyRangeError& e) {
    EXPECT_EQ(std::string(e.what()), ui::settings::kEmptyRangeLast);
  }
}

}  // namespace
