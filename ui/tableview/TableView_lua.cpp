// TableView for scripts: ReloadData, ReloadRow(row), RowPosition(row, top), IsEmpty,
// VisibleRange, ScrollableHeight, ScrollPosition (read and write), RowVisibilityChanged
// (an engine event, read and write; listeners get row and visible), DataSource (a LuaTableViewSource, or
// nil), DequeueReusableCell(identifier), RowCount; TableViewCell.ReuseIdentifier; and
// range:Last() on the engine's RangeInt.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "luakit/bind/UnityEventClass.h"
#include "ui/tableview/LuaTableViewSource.h"
#include "ui/tableview/RangeIntExtensions.h"
#include "ui/tableview/TableView.h"
#include "ui/tableview/TableViewCell.h"
#include "ui/tableview/TableViewLuaClasses.h"

namespace ui {

// Binds the table view, its cells, its row visibility event and the script-driven row source to
// Lua. Each registration function looks up the ScriptState behind the raw lua_State and chains
// members onto luakit::Class objects. Most entries forward straight to C++ members; the lambdas
// cover cases that need a default argument, a nil check or a pointer conversion. The table and its
// source meet in the DataSource property, which converts between the script's LuaTableViewSource
// and the TableViewDataSource interface the table works with.
void RegisterTableView(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<engine::RangeInt>(state, "RangeInt").Method("Last", &RangeIntExtensions::Last);
  luakit::Class<TableViewCell>(state, "TableViewCell")
      .Base<engine::Behaviour>()
      .ReadOnly("ReuseIdentifier", [](const TableViewCell& c) { return c.ReuseIdentifier(); });
  luakit::bind::BindUnityEvent<int, bool>(state, "RowVisibilityEvent");
  // RowPosition is bound twice: called with a row alone, it passes false for top.
  luakit::Class<TableView>(state, "TableView")
      .Base<engine::Behaviour>()
      .Method("ReloadData", &TableView::ReloadData)
      .Method("ReloadRow", &TableView::ReloadRow)
      .Method("RowPosition", &TableView::RowPosition)
      .Method("RowPosition", [](TableView& t, int row) { return t.RowPosition(row, false); })
      .Method("DequeueReusableCell", [](TableView& t, const std::string& id) { return t.DequeueReusableCell(id); })
      .Method("GetVisibleCell", &TableView::GetVisibleCell)
      .Property(
          "RowVisibilityChanged", [](const TableView& t) { return t.RowVisibilityChanged; },
          [](TableView& t, std::shared_ptr<RowVisibilityEvent> event) {
            // Throwing before the assignment leaves the current event and its listeners in place.
            if (!event) throw std::invalid_argument("TableView.RowVisibilityChanged cannot be nil");
            // This replaces the whole event object, so listeners added to the previous one are not
            // carried over.
            t.RowVisibilityChanged = std::move(event);
          })
      .ReadOnly("IsEmpty", &TableView::IsEmpty)
      .ReadOnly("VisibleRange", &TableView::VisibleRange)
      .ReadOnly("ScrollableHeight", &TableView::ScrollableHeight)
      .ReadOnly("RowCount", &TableView::RowCount)
      .Property("ScrollPosition", &TableView::ScrollPosition, &TableView::SetScrollPosition)
      .Property(
          "DataSource",
          [](const TableView& t) {
            // The table may hold a source written in C++. The cast then yields null, so a script
            // reads nil both for that and for no source at all.
            auto source = std::dynamic_pointer_cast<LuaTableViewSource>(t.DataSource());
            return source ? engine::Ref<LuaTableViewSource>(source) : engine::Ref<LuaTableViewSource>{};
          },
          [](TableView& t, engine::Ref<LuaTableViewSource> source) {
            // The local shared_ptr keeps the source alive until SetDataSource returns, and
            // converts it to the interface type.
            std::shared_ptr<TableViewDataSource> shared = source.lock();
            t.SetDataSource(shared);
          });
}

void RegisterLuaTableViewSource(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  // Fields come from the class's own Fields() list, while the three row queries are bound by hand,
  // so a script can call them directly, passing the table first.
  luakit::bind::BindFields(luakit::Class<LuaTableViewSource>(state, "LuaTableViewSource").Base<engine::Behaviour>(),
                           LuaTableViewSource::Fields())
      .Method("NumberOfRows", &LuaTableViewSource::NumberOfRows)
      .Method("HeightForRow", &LuaTableViewSource::HeightForRow)
      .Method("CellForRow", &LuaTableViewSource::CellForRow);
}

}  // namespace ui
