#pragma once
// The table-view data source that scripts use. It sits next to a LuaComponent; three text
// fields name the functions of that component's Lua table that give the row count, a row's
// height and the content of a row's cell (each called with the table as self). The source makes
// or reuses the cell objects itself, from one template cell, so scripts only fill cells.
//
// A function is used when LuaScript is a live component, the name is not empty and the table
// has a function of that name. Results go through the runtime's general conversion (numbers
// rounded half to even, numeric texts parsed, nil as 0); a result that does not convert is
// logged as an error and replaced by 0 rows or the template's height. Lua errors are not
// caught: they end the table's operation.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/script/LuaComponent.h"
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "ui/tableview/TableView.h"
#include "ui/tableview/TableViewCell.h"
#include "ui/tableview/TableViewDataSource.h"

namespace ui {

// A height fell back to the template, or a cell was to be cloned, and CellTemplate is missing
// or has no RectTransform.
class CellTemplateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class LuaTableViewSource : public engine::Behaviour, public TableViewDataSource {
 public:
  static constexpr std::string_view kTypeName = "LuaTableViewSource";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<core::LuaComponent> LuaScript;
  engine::Ref<TableView> Table;
  engine::Ref<TableViewCell> CellTemplate;
  std::string RowCountFunction;
  std::string RowHeightFunction;
  std::string CellFunction;
  int CreatedCells = 0;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("LuaScript", &LuaTableViewSource::LuaScript),
                Field("Table", &LuaTableViewSource::Table),
                Field("CellTemplate", &LuaTableViewSource::CellTemplate),
                Field("RowCountFunction", &LuaTableViewSource::RowCountFunction),
                Field("RowHeightFunction", &LuaTableViewSource::RowHeightFunction),
                Field("CellFunction", &LuaTableViewSource::CellFunction),
                Field("CreatedCells", &LuaTableViewSource::CreatedCells).ScriptReadOnly());
  }

  // Makes this the table's data source.
  void Start() override;

  int NumberOfRows(TableView& table) override;
  float HeightForRow(TableView& table, int row) override;
  engine::Ref<TableViewCell> CellForRow(TableView& table, int row) override;

 private:
  luakit::ScriptFunctionRef Usable(const std::string& name) const;
  float TemplateHeight() const;
};

// The conversions of script results that the source applies (exposed for tests). Each throws
// std::invalid_argument for a value of no numeric meaning and std::overflow_error out of range.
int ScriptResultToInt32(const luakit::ScriptValue& value);
float ScriptResultToSingle(const luakit::ScriptValue& value);

}  // namespace ui
