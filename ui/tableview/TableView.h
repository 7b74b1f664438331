#pragma once
// A recycling vertical list on a scroll view. The table's object carries the ScrollRect; its
// content holds a VerticalLayoutGroup. Only the rows inside the table's rect get cell objects,
// between two spacer objects that take the height of the rows above and below them, so the
// layout group places the visible cells at their rows' places and the scroll bar still sees the
// whole list. A cell that leaves the view waits in a pool keyed by its reuse identifier until
// DequeueReusableCell hands it out again.
//
// Row heights are asked once per reload and kept (each row after the first with the group's
// spacing added); their running sums (every row's bottom, without the top padding) are extended
// only as far as a lookup needs and cut back from a row whose height changes, and the row under
// an offset is found by binary search over them. Positions are measured downwards from the
// content's top edge. Main thread only; the visible rows follow scrolling in LateUpdate.
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/UnityEvent.h"
#include "engine/Math.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/tableview/TableViewCell.h"
#include "ui/tableview/TableViewDataSource.h"

namespace ui {

// A reload, a row update or a scroll found a part missing: no data source, no scroll rect or
// content, no spacers, or no rect transform on the table's object.
class TableViewSetupError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The data source gave no cell for a row (CellForRow returned null).
class MissingCellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ReloadRow or RowPosition was given a row outside 0..rows-1.
class RowIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// The data source answered a negative row count.
class NegativeRowCountError : public std::length_error {
 public:
  using std::length_error::length_error;
};

// A cell was to be shown for a row that already has one.
class DuplicateVisibleRowError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// (row, visible): true when the row got a cell, false when its cell was taken away.
using RowVisibilityEvent = engine::UnityEvent<int, bool>;

class TableView : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TableView";
  std::string_view TypeName() const override { return kTypeName; }

  // Shared, so that a script can give the table another event object; never null.
  std::shared_ptr<RowVisibilityEvent> RowVisibilityChanged = std::make_shared<RowVisibilityEvent>();

  // ---- for scripts ----
  // Asks the data source for everything again and lays out the visible rows.
  void ReloadData();
  // Asks one row's height again; cells and spacers follow in LateUpdate.
  void ReloadRow(int row);
  // The row's bottom (top when `top`) below the content's top edge, with the top padding.
  float RowPosition(int row, bool top);
  bool IsEmpty() const { return isEmpty_; }
  engine::RangeInt VisibleRange() const { return visibleRange_; }
  // How far the content can scroll: its height minus the table's own, at least 0.
  float ScrollableHeight() const;
  float ScrollPosition() const { return scrollPosition_; }
  // Clamped to 0 .. the last row's top; moves the scroll rect to match.
  void SetScrollPosition(float y);

  // ---- for the data source ----
  std::shared_ptr<TableViewDataSource> DataSource() const { return dataSource_.lock(); }
  void SetDataSource(std::weak_ptr<TableViewDataSource> source);
  // A parked cell of that identifier (the one parked longest), or null.
  engine::Ref<TableViewCell> DequeueReusableCell(std::string_view identifier);
  // A cell the source took or made but could not hand over (its filling failed): parked again,
  // or destroyed when it has no identifier.
  void TakeBackUnusedCell(const engine::Ref<TableViewCell>& cell);
  // ReloadData on the next frame update (setting the data source cancels it).
  void RequestReload() { reloadRequested_ = true; }

  // ---- what the table holds (for tests and tools) ----
  int RowCount() const { return static_cast<int>(rowHeights_.size()); }
  // The row's bottom below the content's top edge, without the top padding.
  float RowBottom(int row);
  // The first row whose bottom is at or below the offset (the last row past the end, row 0
  // above the first bottom); -1 with no rows.
  int FindRow(float y);
  // The cell of a visible row, or null.
  engine::Ref<TableViewCell> GetVisibleCell(int row) const;
  const std::map<int, engine::Ref<TableViewCell>>& VisibleCells() const { return visibleCells_; }
  const std::vector<float>& RowHeights() const { return rowHeights_; }
  size_t PoolSize(std::string_view identifier) const;
  engine::Ref<engine::LayoutElement> TopSpacer() const { return topSpacer_; }
  engine::Ref<engine::LayoutElement> BottomSpacer() const { return bottomSpacer_; }
  engine::Ref<engine::RectTransform> PoolRoot() const { return poolRoot_; }
  engine::Ref<engine::HorizontalOrVerticalLayoutGroup> LayoutGroup() const { return layoutGroup_; }
  engine::Ref<engine::ScrollRect> GetScrollRect() const { return scrollRect_; }
  bool PositionChanged() const { return positionChanged_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

  // The scroll rect's change event: the stored position follows its vertical position.
  void OnScrollValueChanged(engine::Vector2 normalized);
  // Brings the cells and spacers up to date with the scroll position (LateUpdate runs it when
  // the position changed).
  void UpdateVisibleRows();

 private:
  // Finds what Awake could not (the scroll rect, the layout group, the spacers) and throws
  // TableViewSetupError for what is still missing.
  void EnsureParts();
  void FindLayoutGroup();
  void CreateSpacers();
  engine::Ref<engine::LayoutElement> CreateSpacer(std::string_view name);
  void Subscribe();
  void Unsubscribe();
  float Spacing() const;
  float TopPadding() const;
  float BottomPadding() const;
  float OwnHeight() const;
  void CheckRow(int row, std::string_view operation) const;
  engine::RangeInt ComputeVisibleRange();
  void LayoutVisibleRows();
  void CreateCell(int row, bool atEnd);
  void RecycleEdgeRow(bool fromEnd);
  void RaiseRowVisibility(int row, bool visible);
  void RecycleAll();
  void Recycle(const engine::Ref<TableViewCell>& cell);
  void UpdateSpacers();
  void SetCellHeight(const engine::Ref<TableViewCell>& cell, int row);

  bool isEmpty_ = true;
  std::weak_ptr<TableViewDataSource> dataSource_;
  engine::Ref<engine::HorizontalOrVerticalLayoutGroup> layoutGroup_;
  engine::Ref<engine::ScrollRect> scrollRect_;
  engine::Ref<engine::LayoutElement> topSpacer_, bottomSpacer_;
  std::vector<float> rowHeights_;
  std::vector<float> rowBottoms_;
  int lastValidBottom_ = -1;
  std::map<int, engine::Ref<TableViewCell>> visibleCells_;
  engine::RangeInt visibleRange_;
  engine::Ref<engine::RectTransform> poolRoot_;
  std::map<std::string, std::list<engine::Ref<TableViewCell>>, std::less<>> pools_;
  float scrollPosition_ = 0;
  bool positionChanged_ = false;
  bool reloadRequested_ = false;
  engine::Ref<engine::ScrollRect> subscribedTo_;
  int scrollToken_ = 0;
};

}  // namespace ui
