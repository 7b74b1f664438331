#pragma once
// The component of every table-view cell. Its reuse identifier names the pool a cell waits in
// after it leaves the view: by default the cell's registered type name, so all cells of one
// type share one pool; a cell type may answer another text, and an empty text means the cell
// is never pooled (it is destroyed when it leaves the view).
#include <string>
#include <string_view>

#include "engine/Behaviour.h"

namespace ui {

class TableViewCell : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TableViewCell";
  std::string_view TypeName() const override { return kTypeName; }

  virtual std::string ReuseIdentifier() const { return std::string(TypeName()); }
};

}  // namespace ui
