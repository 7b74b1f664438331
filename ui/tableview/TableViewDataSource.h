#pragma once
// What a table view asks of its rows, in this order: how many there are, how tall each one is
// (without the spacing between rows) and the cell that shows one row (from the table's pools or
// made new). LuaTableViewSource answers from a script; tests and native screens implement it
// directly. The table holds its source weakly.
#include "engine/Object.h"

namespace ui {

class TableView;
class TableViewCell;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int NumberOfRows(TableView& table) = 0;
  virtual float HeightForRow(TableView& table, int row) = 0;
  virtual engine::Ref<TableViewCell> CellForRow(TableView& table, int row) = 0;
};

}  // namespace ui
