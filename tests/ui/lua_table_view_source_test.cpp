// LuaTableViewSource with a real script host: rows, heights and cell contents from a Lua
// table, cells cloned from a template and reused, and the fallbacks of each function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CoreLuaClasses.h"
#include "core/script/LuaComponent.h"
#include "core/utility/HostHooks.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Prefab.h"
#include "tests/support/LuaHostFixture.h"
#include "tests/ui/TableViewRig.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/settings/UiSettings.h"
#include "ui/tableview/LuaTableViewSource.h"

using namespace reelhost::test;

namespace {

constexpr const char* kLobbyScript = R"lua(
local Lobby = class("Lobby")
function Lobby:Count() note("count") return self.count or 30 end
function Lobby:Height(row)
  if self.height ~= nil then return self.height end
  return row % 2 == 0 and 60 or 90
end
function Lobby:Fill(row, cell)
  if type(cell) == "table" then
    cell.row = row
    cell.filled = (cell.filled or 0) + 1
  else
    filledPlain = (filledPlain or "") .. row .. ":" .. cell.ReuseIdentifier .. ";"
  end
end
class("LobbyCell")
)lua";

struct UiClasses {
  UiClasses() {
    ui::RegisterUiComponentTypes();
    core::HostHooks::subsystemClasses.Install(ui::RegisterUiClasses);
  }
  ~UiClasses() { core::HostHooks::subsystemClasses.Reset(); }
};

struct LuaSourceTest : testing::Test {
  UiClasses classes;
  LuaHostFixture host{kLobbyScript};
  TableRig rig;
  engine::Ref<core::LuaComponent> lobby;
  engine::Ref<ui::LuaTableViewSource> source;
  engine::Ref<engine::GameObject> templ;

  explicit LuaSourceTest(bool scriptedCells = true) {
    templ = engine::GameObject::New("Template");
    templ->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 75});
    templ->AddComponent<ui::TableViewCell>();
    if (scriptedCells) templ->AddComponent<core::LuaComponent>("LobbyCell");
    lobby = rig.tableObject->AddComponent<core::LuaComponent>("Lobby");
    source = rig.tableObject->AddComponent<ui::LuaTableViewSource>();
    source->LuaScript = lobby;
    source->Table = rig.table;
    source->CellTemplate = templ->GetComponent<ui::TableViewCell>();
    source->RowCountFunction = "Count";
    source->RowHeightFunction = "Height";
    source->CellFunction = "Fill";
    host.player->Step();  // Start: the source serves the table
  }
  void Lua(const std::string& chunk) { host.host->RunChunk(chunk); }
  luakit::ScriptTableRef CellTable(int row) {
    auto cell = rig.table->GetVisibleCell(row);
    return cell ? cell->gameObject()->GetComponent<core::LuaComponent>()->Table : luakit::ScriptTableRef{};
  }
};

TEST_F(LuaSourceTest, StartMakesTheSourceTheTablesDataSource) {
  EXPECT_EQ(rig.table->DataSource().get(), static_cast<ui::TableViewDataSource*>(source.get()));
}

TEST_F(LuaSourceTest, RowsHeightsAndCellContentsComeFromTheScript) {
  rig.table->ReloadData();
  EXPECT_EQ(host.Calls(), "count");
  EXPECT_EQ(rig.table->RowCount(), 30);
  EXPECT_FLOAT_EQ(rig.table->RowHeights()[0], 60);
  EXPECT_FLOAT_EQ(rig.table->RowHeights()[1], 90 + 4);
  const auto range = rig.table->VisibleRange();
  ASSERT_GE(range.length, 2);
  for (int row = range.start; row < range.end(); ++row) {
    auto t = CellTable(row);
    ASSERT_TRUE(t.IsAlive()) << row;
    EXPECT_EQ(t.Get("row").ToNumber(-1), row);
  }
  EXPECT_EQ(source->CreatedCells, range.length);
  EXPECT_EQ(rig.table->GetVisibleCell(0)->gameObject()->name(), std::string(ui::settings::kLuaCellNamePrefix) + "1");
  EXPECT_EQ(rig.table->GetVisibleCell(1)->gameObject()->name(), std::string(ui::settings::kLuaCellNamePrefix) + "2");
}

TEST_F(LuaSourceTest, ScrollingRefillsParkedCellsWhichKeepTheirNames) {
  rig.table->ReloadData();
  const int made = source->CreatedCells;
  rig.table->SetScrollPosition(1200);
  host.player->Step();
  EXPECT_LE(source->CreatedCells, made + 1) << "the parked clones serve the new rows";
  for (int row = rig.table->VisibleRange().start; row < rig.table->VisibleRange().end(); ++row) {
    EXPECT_EQ(CellTable(row).Get("row").ToNumber(-1), row);
    const std::string name = rig.table->GetVisibleCell(row)->gameObject()->name();
    EXPECT_EQ(name.rfind(ui::settings::kLuaCellNamePrefix, 0), 0u) << name;
  }
}

TEST_F(LuaSourceTest, ScriptsDriveTheTableThroughTheBinding) {
  Lua(R"(
    go = GameObject.Find("Table").gameObject  -- the object pushes as its Lua table
    tv = go:GetComponent("TableView")
    seen = {}
    token = tv.RowVisibilityChanged:AddListener(function(row, visible) seen[#seen + 1] = row .. (visible and "+" or "-") end)
    tv:ReloadData()
    first = tv.VisibleRange
    tv.ScrollPosition = 100000
    clamped = tv.ScrollPosition
    top = tv:RowPosition(29, true)
  )");
  EXPECT_EQ(host.Eval("tv.IsEmpty"), "false");
  EXPECT_EQ(host.Eval("first.start"), "0");
  EXPECT_EQ(host.Eval("first:Last() == first.start + first.length - 1"), "true");
  EXPECT_EQ(host.Eval("seen[1]"), "0+");
  EXPECT_EQ(host.Eval("math.abs(clamped - top) < 0.1"), "true");
  EXPECT_EQ(host.Eval("tv.DataSource == go:GetComponent('LuaTableViewSource')"), "true");
  host.player->Step();
  EXPECT_EQ(host.Eval("tv.VisibleRange:Last()"), "29");
}

TEST_F(LuaSourceTest, AnEmptyRangeHasNoLastForScriptsEither) {
  EXPECT_THROW(Lua("RangeInt.New(3, 0):Last()"), std::exception);
}

TEST_F(LuaSourceTest, AnEmptyCountNameOrADestroyedScriptGivesNoRowsWithoutCallingLua) {
  source->RowCountFunction = "";
  EXPECT_EQ(source->NumberOfRows(*rig.table), 0);
  source->RowCountFunction = "Count";
  engine::Object::DestroyImmediate(lobby.get());
  EXPECT_EQ(source->NumberOfRows(*rig.table), 0);
  EXPECT_EQ(host.Calls(), "");
}

struct ResultCase {
  const char* lua;  // the value the function returns
  int rows;
  float height;     // 75: the template's
  bool logged;
};

class ScriptResults : public LuaSourceTest, public testing::WithParamInterface<ResultCase> {};

TEST_P(ScriptResults, ConvertAsTheRuntimeDoesOrFallBack) {
  const auto& c = GetParam();
  Lua(std::string("local v = ") + c.lua + "\nfunction Classes.Lobby:Count() return v end\nfunction Classes.Lobby:Height() return v end");
  EXPECT_EQ(source->NumberOfRows(*rig.table), c.rows);
  EXPECT_FLOAT_EQ(source->HeightForRow(*rig.table, 0), c.height);
  EXPECT_EQ(host.Errors(ui::settings::kLuaSourceConversionError), c.logged ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, ScriptResults,
                         testing::Values(ResultCase{"12", 12, 12, false}, ResultCase{"2.5", 2, 2.5f, false},
                                         ResultCase{"3.5", 4, 3.5f, false}, ResultCase{"nil", 0, 75, false},
                                         ResultCase{"0", 0, 75, false}, ResultCase{"-5", -5, 75, false},
                                         ResultCase{"' 42 '", 42, 42, false}, ResultCase{"'abc'", 0, 75, true},
                                         ResultCase{"{}", 0, 75, true}, ResultCase{"true", 1, 1, false}));

// A height that is not a finite number is taken like one of 0 or below: the template's.
TEST_F(LuaSourceTest, AHeightThatIsNotFiniteIsTheTemplates) {
  for (const char* lua : {"math.huge", "-math.huge", "0/0", "1e300", "'inf'", "'nan'"}) {
    Lua(std::string("local v = ") + lua + "\nfunction Classes.Lobby:Height() return v end");
    EXPECT_FLOAT_EQ(source->HeightForRow(*rig.table, 0), 75) << lua;
    rig.table->ReloadData();
    EXPECT_FLOAT_EQ(rig.table->ScrollableHeight(), 30 * 75 + 29 * 4 + 10 + 6 - 500) << lua;
    EXPECT_FLOAT_EQ(rig.table->RowPosition(29, true), 29 * 79 + 10) << lua;
  }
  EXPECT_EQ(host.Errors(ui::settings::kLuaSourceConversionError), 0u);
}

TEST_F(LuaSourceTest, FunctionsThatReturnNothingGiveNoRowsAndTheTemplateHeight) {
  Lua("function Classes.Lobby:Count() end\nfunction Classes.Lobby:Height() end");
  EXPECT_EQ(source->NumberOfRows(*rig.table), 0);
  EXPECT_FLOAT_EQ(source->HeightForRow(*rig.table, 3), 75);
}

TEST_F(LuaSourceTest, ALuaErrorEndsTheReload) {
  Lua("function Classes.Lobby:Count() error('no rows today') end");
  EXPECT_THROW(rig.table->ReloadData(), std::exception);
  EXPECT_TRUE(rig.table->IsEmpty());
}

// Every clone is either shown (one per row of the visible range, under the content between the
// spacers) or parked; the table lists nothing else.
void ExpectWhole(LuaSourceTest& t) {
  auto& table = *t.rig.table;
  const auto range = table.VisibleRange();
  std::vector<int> rows;
  for (auto& [row, cell] : table.VisibleCells()) rows.push_back(row);
  std::vector<int> wanted;
  for (int row = range.start; row < range.end(); ++row) wanted.push_back(row);
  EXPECT_EQ(rows, wanted);
  EXPECT_EQ(t.rig.content->childCount(), static_cast<int>(rows.size()) + 2) << "no untracked cell in the content";
  EXPECT_EQ(table.VisibleCells().size() + table.PoolSize("TableViewCell"), static_cast<size_t>(t.source->CreatedCells))
      << "no clone is lost";
}

// The rows a good update shows: the range the offsets give, each cell filled for its row.
void ExpectRightRows(LuaSourceTest& t) {
  auto& table = *t.rig.table;
  const float p = table.ScrollPosition();
  const float a = std::max(p - 10, 0.0f), c = std::max(10 - p, 0.0f);
  const int first = table.FindRow(a), last = table.FindRow(a + 500 - c);
  EXPECT_EQ(table.VisibleRange(), (engine::RangeInt{first, last - first + 1}));
  for (int row = first; row <= last; ++row) EXPECT_EQ(t.CellTable(row).Get("row").ToNumber(-1), row);
  ExpectWhole(t);
}

// A cell function that fails for one row: the script sees the error once, the table stays whole,
// and the next good reload or scroll shows the right rows.
TEST_F(LuaSourceTest, ACellFunctionErrorLeavesTheTableWhole) {
  Lua(R"(
    local fill = Classes.Lobby.Fill
    function Classes.Lobby:Fill(row, cell)
      if row == failRow then error("no cell for " .. row) end
      return fill(self, row, cell)
    end
    tv = GameObject.Find("Table").gameObject:GetComponent("TableView")
    failRow = 5
    ok, err = pcall(tv.ReloadData, tv)
  )");
  EXPECT_EQ(host.Eval("ok"), "false");
  EXPECT_THAT(host.Eval("err"), testing::HasSubstr("no cell for 5"));
  ExpectWhole(*this);
  EXPECT_EQ(rig.table->VisibleRange(), (engine::RangeInt{0, 5})) << "the rows before the failing one are shown";

  Lua("failRow = nil");
  rig.table->SetScrollPosition(30);
  host.player->Step();  // the missing rows follow the next scroll
  ExpectRightRows(*this);
  Lua("failRow = 5  ok, err = pcall(tv.ReloadData, tv)  failRow = nil  tv:ReloadData()");
  ExpectRightRows(*this);

  // The same while scrolling: the failing row enters the view in the late update.
  Lua("failRow = 12");
  rig.table->SetScrollPosition(700);
  host.player->Step();
  ExpectWhole(*this);
  Lua("failRow = nil");
  rig.table->SetScrollPosition(760);
  host.player->Step();
  ExpectRightRows(*this);
  Lua("failRow = 17");  // enters at the end of a range that overlaps the shown one
  rig.table->SetScrollPosition(900);
  host.player->Step();
  ExpectWhole(*this);
  Lua("failRow = nil");
  rig.table->SetScrollPosition(2500);
  host.player->Step();
  ExpectRightRows(*this);
  Lua("tv:ReloadData()");
  ExpectRightRows(*this);
}

// A height function that fails leaves an empty table behind, which the next good reload fills.
TEST_F(LuaSourceTest, AHeightFunctionErrorLeavesAnEmptyTable) {
  rig.table->ReloadData();
  Lua(R"(
    local height = Classes.Lobby.Height
    function Classes.Lobby:Height(row)
      if row == failRow then error("no height for " .. row) end
      return height(self, row)
    end
    tv = GameObject.Find("Table").gameObject:GetComponent("TableView")
    failRow = 7
    ok, err = pcall(tv.ReloadData, tv)
  )");
  EXPECT_EQ(host.Eval("ok"), "false");
  EXPECT_TRUE(rig.table->IsEmpty());
  EXPECT_EQ(rig.table->RowCount(), 0);
  ExpectWhole(*this);
  rig.table->SetScrollPosition(300);
  host.player->Step();
  EXPECT_TRUE(rig.table->VisibleCells().empty()) << "an empty table does not scroll";
  Lua("failRow = nil  tv:ReloadData()");
  ExpectRightRows(*this);
}

// Other code destroys one of three parked cells: a reload of two rows takes the live ones and
// makes no new cell, wherever the destroyed one waited.
class DestroyedParkedCell : public LuaSourceTest, public testing::WithParamInterface<int> {};

TEST_P(DestroyedParkedCell, IsSkippedAndNoCellIsMade) {
  Lua("Classes.Lobby.count = 3");
  rig.table->ReloadData();
  ASSERT_EQ(source->CreatedCells, 3);
  // Parked from the last row up: the pool hands out row 2's cell first.
  std::vector<engine::Ref<ui::TableViewCell>> parked;
  for (int row = 2; row >= 0; --row) parked.push_back(rig.table->GetVisibleCell(row));
  Lua("Classes.Lobby.count = 0");
  rig.table->ReloadData();
  ASSERT_EQ(rig.table->PoolSize("TableViewCell"), 3u);
  auto doomed = parked[static_cast<size_t>(GetParam())];
  ASSERT_TRUE(doomed);
  engine::Object::Destroy(doomed->gameObject().get());
  host.player->Step();
  ASSERT_FALSE(doomed);
  Lua("Classes.Lobby.count = 2");
  rig.table->ReloadData();
  EXPECT_EQ(source->CreatedCells, 3);
  ASSERT_EQ(rig.table->VisibleCells().size(), 2u);
  for (auto& [row, cell] : rig.table->VisibleCells()) {
    EXPECT_TRUE(cell) << row;
    EXPECT_EQ(CellTable(row).Get("row").ToNumber(-1), row);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, DestroyedParkedCell, testing::Values(0, 1, 2));

TEST_F(LuaSourceTest, WithoutATemplateThereIsNoCellAndNoFallbackHeight) {
  source->CellTemplate = {};
  EXPECT_FALSE(source->CellForRow(*rig.table, 0));
  Lua("function Classes.Lobby:Height() return 0 end");
  EXPECT_THROW(source->HeightForRow(*rig.table, 0), ui::CellTemplateError);
  EXPECT_THROW(rig.table->ReloadData(), ui::CellTemplateError);
}

TEST_F(LuaSourceTest, AReusedCellComesBackWithItsAnimatorDisabled) {
  templ->AddComponent<engine::Animator>();
  rig.table->ReloadData();
  std::vector<engine::Ref<ui::TableViewCell>> clones;
  for (auto& [row, cell] : rig.table->VisibleCells()) {
    EXPECT_TRUE(cell->gameObject()->GetComponent<engine::Animator>()->enabled()) << "a new clone keeps the template's state";
    clones.push_back(cell);
  }
  rig.table->SetScrollPosition(3000);
  host.player->Step();
  int reused = 0;
  for (auto& [row, cell] : rig.table->VisibleCells())
    if (std::find(clones.begin(), clones.end(), cell) != clones.end()) {
      ++reused;
      EXPECT_FALSE(cell->gameObject()->GetComponent<engine::Animator>()->enabled()) << row;
    }
  EXPECT_GT(reused, 0) << "parked clones serve the later rows";
}

TEST_F(LuaSourceTest, ScriptsListenToTheScrollRectAndAddATableByName) {
  Lua(R"(
    go = GameObject.Find("Table").gameObject
    sr = go:GetComponent("ScrollRect")
    got = nil
    token = sr.onValueChanged:AddListener(function(v) got = v.y end)
    sr.content.sizeDelta = Vector2.New(0, 1500)
    sr.verticalNormalizedPosition = 0.5
    first = got
    count = sr.onValueChanged.listenerCount
    sr.onValueChanged:RemoveListener(token)
    sr.verticalNormalizedPosition = 0.25
    fresh = GameObject.New("Another")
    fresh:AddComponent("RectTransform")
    added = fresh:AddComponent("TableView")
  )");
  EXPECT_EQ(host.Eval("first"), "0.5");
  EXPECT_EQ(host.Eval("got"), "0.5") << "no call after RemoveListener";
  EXPECT_EQ(host.Eval("math.abs(sr.verticalNormalizedPosition - 0.25) < 1e-5"), "true");
  EXPECT_EQ(host.Eval("sr.movementType == ScrollRectMovementType.Unrestricted"), "true");
  EXPECT_EQ(host.Eval("sr.horizontal"), "false");
  EXPECT_EQ(host.Eval("count"), "2") << "the table's own listener and the script's";
  EXPECT_EQ(host.Eval("added.IsEmpty"), "true");
  EXPECT_EQ(host.Eval("added.VisibleRange.length"), "0");
}

// The scroll rect's and the table's events take the engine's listener forms: a function, removed
// by that function (every listener added with it), or the number AddListener returned.
TEST_F(LuaSourceTest, EventsRemoveListenersByFunctionOrByNumber) {
  Lua(R"(
    go = GameObject.Find("Table").gameObject
    events = {
      scroll = { go:GetComponent("ScrollRect").onValueChanged, n = 2, Vector2.New(0, 0.5) },
      rows = { go:GetComponent("TableView").RowVisibilityChanged, n = 3, 3, true },
    }
    results = {}
    for name, e in pairs(events) do
      local ev, calls = e[1], { a = 0, b = 0 }
      local function a(...) calls.a = calls.a + 1 calls.args = select("#", ...) end
      local function b() calls.b = calls.b + 1 end
      local before = ev.listenerCount
      ev:AddListener(a) ev:AddListener(a)
      local token = ev:AddListener(b)
      ev:Invoke(unpack(e, 2, e.n))
      ev:RemoveListener(a)
      ev:Invoke(unpack(e, 2, e.n))
      ev:RemoveListener(token)
      ev:Invoke(unpack(e, 2, e.n))
      results[name] = calls.a .. "/" .. calls.b .. "/" .. calls.args .. "/" .. (ev.listenerCount - before)
    end
  )");
  EXPECT_EQ(host.Eval("results.scroll"), "2/2/1/0");
  EXPECT_EQ(host.Eval("results.rows"), "2/2/2/0");
}

// The table's event is a field a script may also set: the table then raises the script's event
// object (listeners added to it later reach the table too); nil is refused.
TEST_F(LuaSourceTest, ScriptsGiveTheTableAnEventOfTheirOwn) {
  Lua(R"(
    tv = GameObject.Find("Table").gameObject:GetComponent("TableView")
    oldCalls, shown, later = 0, 0, 0
    tv.RowVisibilityChanged:AddListener(function() oldCalls = oldCalls + 1 end)
    mine = RowVisibilityEvent.New()
    mine:AddListener(function(row, visible) if visible then shown = shown + 1 end end)
    tv.RowVisibilityChanged = mine
    mine:AddListener(function() later = later + 1 end)
    tv:ReloadData()
    ok, err = pcall(function() tv.RowVisibilityChanged = nil end)
  )");
  EXPECT_EQ(host.Eval("oldCalls"), "0") << "the replaced event is no longer raised";
  EXPECT_EQ(host.Eval("shown > 0 and later > 0"), "true");
  EXPECT_EQ(host.Eval("ok"), "false");
  EXPECT_THAT(host.Eval("err"), testing::HasSubstr("cannot be nil"));
  EXPECT_EQ(host.Eval("tv.RowVisibilityChanged.listenerCount"), "2") << "still the script's event";
}

struct PlainCellTest : LuaSourceTest {
  PlainCellTest() : LuaSourceTest(false) {}
};

TEST_F(PlainCellTest, ACellWithoutALuaTableIsHandedOverItself) {
  rig.table->ReloadData();
  EXPECT_EQ(host.Eval("filledPlain:sub(1, 16)"), "0:TableViewCell;");
}

}  // namespace
