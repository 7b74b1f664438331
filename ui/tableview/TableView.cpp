/*
 * Shows a long list with cells only for the rows in view. ReloadData takes the row count and
 * heights from the data source, sizes the content and lays out the visible cells; afterwards
 * scrolling and ReloadRow leave positionChanged_ set, and LateUpdate has UpdateVisibleRows
 * exchange cells at the two edges. CreateCell and RecycleEdgeRow change visibleCells_ and
 * visibleRange_ together, so the two agree even when the data source throws midway. UpdateSpacers
 * must run after such a batch, since the layout group places the cells below the top spacer.
 */
#include "ui/tableview/TableView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "ui/settings/UiSettings.h"
#include "ui/tableview/RangeIntExtensions.h"

namespace ui {

using engine::GameObject;
using engine::LayoutElement;
using engine::RangeInt;
using engine::Ref;
using engine::RectTransform;

// ---- set-up ----

void TableView::Awake() {
  isEmpty_ = true;
  scrollRect_ = gameObject()->GetComponent<engine::ScrollRect>();
  FindLayoutGroup();
  if (scrollRect_ && scrollRect_->content) CreateSpacers();
  visibleCells_.clear();
  auto pool = GameObject::New(std::string(settings::kPoolRootName));
  poolRoot_ = pool->AddComponent<RectTransform>();
  poolRoot_->SetParent(transform(), false);
  // Parked cells sit below this inactive object, which hides them without touching their own
  // active flags.
  pool->SetActive(false);
  pools_.clear();
}

void TableView::FindLayoutGroup() {
  // The first vertical group on the table's object or below it, depth first.
  auto find = [](auto& self, const GameObject& go) -> Ref<engine::HorizontalOrVerticalLayoutGroup> {
    for (auto& group : go.GetComponents<engine::HorizontalOrVerticalLayoutGroup>())
      if (group->TypeName() == engine::VerticalLayoutGroup::kTypeName) return group;
    auto tr = go.transform();
    for (int i = 0; tr && i < tr->childCount(); ++i)
      if (auto child = tr->GetChild(i))
        if (auto obj = child->gameObject(); obj && obj->activeInHierarchy())
          if (auto found = self(self, *obj)) return found;
    return {};
  };
  layoutGroup_ = find(find, *gameObject());
}

void TableView::CreateSpacers() {
  topSpacer_ = CreateSpacer(settings::kTopSpacerName);
  bottomSpacer_ = CreateSpacer(settings::kBottomSpacerName);
}

Ref<LayoutElement> TableView::CreateSpacer(std::string_view name) {
  auto go = GameObject::New(std::string(name));
  go->AddComponent<RectTransform>();
  auto element = go->AddComponent<LayoutElement>();
  go->transform()->SetParent(scrollRect_->content, false);
  return element;
}

void TableView::EnsureParts() {
  if (!scrollRect_) scrollRect_ = gameObject()->GetComponent<engine::ScrollRect>();
  if (!scrollRect_) throw TableViewSetupError("TableView: no ScrollRect on the table's object");
  if (!scrollRect_->content) throw TableViewSetupError("TableView: the ScrollRect has no content");
  // Spacers are made only as a pair; if just one is gone, the next check throws instead of adding
  // a second set.
  if (!topSpacer_ && !bottomSpacer_) CreateSpacers();
  if (!topSpacer_ || !bottomSpacer_) throw TableViewSetupError("TableView: a spacer object is missing");
  if (!RefCast<RectTransform>(transform())) throw TableViewSetupError("TableView: the table's object has no RectTransform");
  if (!poolRoot_) throw TableViewSetupError("TableView: the pool root is missing");
  // OnEnable could not subscribe if the ScrollRect was not there yet, so that is made up for here.
  if (isActiveAndEnabled() && !subscribedTo_) Subscribe();
}

void TableView::OnEnable() { Subscribe(); }
void TableView::OnDisable() { Unsubscribe(); }

void TableView::Subscribe() {
  // Dropping the earlier listener first keeps a repeated call from leaving two of them.
  Unsubscribe();
  if (!scrollRect_) return;
  scrollToken_ = scrollRect_->onValueChanged.AddListener([this](engine::Vector2 v) { OnScrollValueChanged(v); });
  subscribedTo_ = scrollRect_;
}

void TableView::Unsubscribe() {
  if (auto rect = subscribedTo_.lock()) rect->onValueChanged.RemoveListener(scrollToken_);
  subscribedTo_ = {};
}

void TableView::SetDataSource(std::weak_ptr<TableViewDataSource> source) {
  dataSource_ = std::move(source);
  reloadRequested_ = false;
}

// ---- measures ----

float TableView::Spacing() const { return layoutGroup_ ? layoutGroup_->spacing : 0.0f; }
float TableView::TopPadding() const { return layoutGroup_ ? static_cast<float>(layoutGroup_->padding.top) : 0.0f; }
float TableView::BottomPadding() const { return layoutGroup_ ? static_cast<float>(layoutGroup_->padding.bottom) : 0.0f; }

float TableView::OwnHeight() const {
  auto own = RefCast<RectTransform>(transform());
  if (!own) throw TableViewSetupError("TableView: the table's object has no RectTransform");
  return own->rect().height;
}

float TableView::ScrollableHeight() const {
  if (!scrollRect_ || !scrollRect_->content) throw TableViewSetupError("TableView: no ScrollRect with a content");
  return std::max(scrollRect_->content->rect().height - OwnHeight(), 0.0f);
}

void TableView::CheckRow(int row, std::string_view operation) const {
  if (row < 0 || row >= RowCount())
    throw RowIndexError("TableView." + std::string(operation) + ": row " + std::to_string(row) + " is outside 0.." +
                        std::to_string(RowCount() - 1));
}

float TableView::RowBottom(int row) {
  CheckRow(row, "RowBottom");
  // Entries up to lastValidBottom_ hold; later ones are summed on demand. Heights of 50 with a
  // spacing of 10 are kept as 50, 60, 60 and give bottoms 50, 110, 170.
  while (lastValidBottom_ < row) {
    const int k = ++lastValidBottom_;
    rowBottoms_[k] = rowHeights_[k] + (k >= 1 ? rowBottoms_[k - 1] : 0.0f);
  }
  return rowBottoms_[row];
}

// With kept heights 50 and 60, a spacing of 10 and a top padding of 5, row 1 has its bottom at 110
// + 5 = 115 and its top at 115 - (60 - 10) = 65.
float TableView::RowPosition(int row, bool top) {
  CheckRow(row, "RowPosition");
  float bottom = RowBottom(row) + TopPadding();
  if (!top) return bottom;
  // A row's kept height includes the spacing above it, which is not part of the row.
  return bottom - (rowHeights_[row] - (row >= 1 ? Spacing() : 0.0f));
}

int TableView::FindRow(float y) {
  const int n = static_cast<int>(rowBottoms_.size());
  if (n == 0) return -1;
  int lo = 0, hi = n - 1;
  // The search relies on bottoms that do not decrease. For bottoms 50, 110, 170 an offset of 50
  // finds row 0, 51 finds row 1 and 500 finds row 2, so the gap above a row counts as part of it.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (RowBottom(mid) >= y)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// ---- reloads ----

void TableView::ReloadData() {
  if (!layoutGroup_) FindLayoutGroup();
  if (!layoutGroup_) {
    engine::Debug::LogError(settings::kTableViewNoLayoutGroup, this);
    return;
  }
  EnsureParts();
  auto source = DataSource();
  if (!source) throw TableViewSetupError("TableView: no data source");
  // The count is asked for and checked before the rows change, so a throw up to here leaves the
  // old ones in place.
  const int n = source->NumberOfRows(*this);
  if (n < 0) throw NegativeRowCountError("TableView: the data source answered " + std::to_string(n) + " rows");
  rowHeights_.assign(static_cast<size_t>(n), 0.0f);
  isEmpty_ = n == 0;
  RecycleAll();
  if (isEmpty_) {
    // No sums of the old rows may outlive their heights.
    rowBottoms_.clear();
    lastValidBottom_ = -1;
    return;
  }
  rowBottoms_.assign(static_cast<size_t>(n), 0.0f);
  lastValidBottom_ = -1;
  const float spacing = Spacing();
  try {
    for (int i = 0; i < n; ++i) rowHeights_[i] = source->HeightForRow(*this, i) + (i > 0 ? spacing : 0.0f);
  } catch (...) {
    // Every cell is parked already; without all the heights the table is empty until a good reload.
    rowHeights_.clear();
    rowBottoms_.clear();
    lastValidBottom_ = -1;
    isEmpty_ = true;
    throw;
  }
  auto content = scrollRect_->content;
  // RowBottom of the last row completes all the sums. Three rows with bottoms 50, 110, 170 and
  // paddings of 5 make a content of 180.
  content->SetSizeDelta({content->sizeDelta().x, RowBottom(n - 1) + TopPadding() + BottomPadding()});
  // Finds cells only if a callback since the first call laid some out; they would otherwise
  // collide with the rows created next.
  RecycleAll();
  LayoutVisibleRows();
  reloadRequested_ = false;
}

void TableView::ReloadRow(int row) {
  CheckRow(row, "ReloadRow");
  EnsureParts();
  auto source = DataSource();
  if (!source) throw TableViewSetupError("TableView: no data source");
  const float old = rowHeights_[row];
  rowHeights_[row] = source->HeightForRow(*this, row) + (row >= 1 ? Spacing() : 0.0f);
  // Sums from this row on are stale. The minimum keeps a shorter valid part: with row 4, a mark of
  // 9 becomes 3, while 2 stays 2.
  lastValidBottom_ = std::min(lastValidBottom_, row - 1);
  if (auto cell = GetVisibleCell(row)) SetCellHeight(cell, row);
  auto content = scrollRect_->content;
  auto size = content->sizeDelta();
  content->SetSizeDelta({size.x, size.y + (rowHeights_[row] - old)});
  positionChanged_ = true;
}

// ---- scrolling ----

void TableView::SetScrollPosition(float y) {
  if (isEmpty_) return;
  const float end = std::max(RowPosition(RowCount() - 1, true), 0.0f);
  // NaN is caught first because clamp would let it through.
  y = std::isnan(y) ? 0.0f : std::clamp(y, 0.0f, end);
  if (y == scrollPosition_) return;
  scrollPosition_ = y;
  positionChanged_ = true;
  // The normalized position runs from 1 at the top to 0 at the bottom: 175 of 700 gives 0.75,
  // which OnScrollValueChanged turns back into 175.
  const float scrollable = ScrollableHeight();
  // With nothing to scroll the content stays at its top.
  scrollRect_->SetVerticalNormalizedPosition(scrollable > 0 ? 1 - y / scrollable : 1.0f);
}

void TableView::OnScrollValueChanged(engine::Vector2 normalized) {
  if (!scrollRect_ || !scrollRect_->content) return;
  scrollPosition_ = (1 - normalized.y) * ScrollableHeight();
  positionChanged_ = true;
}

void TableView::Update() {
  if (reloadRequested_) ReloadData();
}

void TableView::LateUpdate() {
  if (positionChanged_) UpdateVisibleRows();
}

// ---- visible rows ----

RangeInt TableView::ComputeVisibleRange() {
  const float p = scrollPosition_;
  const float t = TopPadding();
  const float h = OwnHeight();
  // Row sums leave out the top padding, so the view is shifted by it; c is the part of the padding
  // still in view. With padding 20 and height 300, scroll 5 searches 0 to 285 and scroll 50
  // searches 30 to 330.
  const float a = std::max(p - t, 0.0f);
  const float c = std::max(t - p, 0.0f);
  const int first = FindRow(a);
  // A rect of no height still shows the row at its top.
  const int last = std::max(FindRow(a + h - c), first);
  return {first, last - first + 1};
}

void TableView::LayoutVisibleRows() {
  const RangeInt r = ComputeVisibleRange();
  // CreateCell extends this range row by row, so it starts empty at the first row. Earlier cells
  // must be recycled by now, or CreateCell throws for a duplicate.
  visibleRange_ = {r.start, 0};
  try {
    for (int row = r.start; row < r.end(); ++row) CreateCell(row, true);
  } catch (...) {
    UpdateSpacers();  // the rows shown so far stand where they belong
    throw;
  }
  UpdateSpacers();
}

void TableView::UpdateVisibleRows() {
  // Cleared before the work, so a change made by a callback during the update is handled in the
  // next LateUpdate.
  positionChanged_ = false;
  if (isEmpty_) return;
  EnsureParts();
  const RangeInt next = ComputeVisibleRange();
  // A range left empty by a failed update has nothing to keep.
  if (visibleRange_.length == 0) {
    RecycleAll();
    LayoutVisibleRows();
    return;
  }
  const int oldStart = visibleRange_.start;
  const int oldLast = RangeIntExtensions::Last(visibleRange_);
  const int newLast = RangeIntExtensions::Last(next);
  if (oldLast < next.start || newLast < oldStart) {
    RecycleAll();
    LayoutVisibleRows();
    return;
  }
  // Rows that left go first, so their cells are in the pool for the rows that come in. From 3..8
  // to 5..10 this parks 3 and 4, then 9 and 10 are created.
  for (int i = oldStart; i < next.start; ++i) RecycleEdgeRow(false);
  for (int i = newLast; i < oldLast; ++i) RecycleEdgeRow(true);
  try {
    // Runs upwards so that each cell goes directly below the top spacer and the range stays
    // unbroken: from a start of 5 to 3 it creates 4, then 3.
    for (int row = visibleRange_.start - 1; row >= next.start; --row) CreateCell(row, false);
    for (int row = oldLast + 1; row <= newLast; ++row) CreateCell(row, true);
  } catch (...) {
    UpdateSpacers();
    throw;
  }
  UpdateSpacers();
}

void TableView::SetCellHeight(const Ref<TableViewCell>& cell, int row) {
  auto go = cell->gameObject();
  auto element = go->GetComponent<LayoutElement>();
  if (!element) element = go->AddComponent<LayoutElement>();
  // The layout group adds the spacing itself, so it is taken out of the kept height.
  element->preferredHeight = rowHeights_[row] - (row >= 1 ? Spacing() : 0.0f);
}

void TableView::CreateCell(int row, bool atEnd) {
  if (visibleCells_.count(row))
    throw DuplicateVisibleRowError("TableView: row " + std::to_string(row) + " already has a cell");
  auto source = DataSource();
  if (!source) throw TableViewSetupError("TableView: no data source");
  auto cell = source->CellForRow(*this, row);
  if (!cell) throw MissingCellError("TableView: the data source gave no cell for row " + std::to_string(row));
  auto content = scrollRect_->content;
  auto tr = cell->transform();
  tr->SetParent(content, false);
  SetCellHeight(cell, row);
  visibleCells_.emplace(row, cell);
  // The range grows with each recorded cell, so that a later failure leaves the two in step.
  if (atEnd)
    visibleRange_.length += 1;
  else
    visibleRange_ = {row, visibleRange_.length + 1};
  // Between the spacers: just above the bottom one, or just below the top one.
  tr->SetSiblingIndex(atEnd ? bottomSpacer_->transform()->GetSiblingIndex() : topSpacer_->transform()->GetSiblingIndex() + 1);
  if (!cell->gameObject()->activeSelf()) cell->gameObject()->SetActive(true);
  // Raised last, when a listener already finds the cell and the range recorded; the spacers follow
  // after the whole batch.
  RaiseRowVisibility(row, true);
}

void TableView::RaiseRowVisibility(int row, bool visible) {
  const auto event = RowVisibilityChanged;  // a listener may replace the table's event
  if (event) event->Invoke(row, visible);
}

void TableView::RecycleEdgeRow(bool fromEnd) {
  const int row = fromEnd ? RangeIntExtensions::Last(visibleRange_) : visibleRange_.start;
  if (auto it = visibleCells_.find(row); it != visibleCells_.end()) {
    auto cell = it->second;
    visibleCells_.erase(it);
    Recycle(cell);
  }
  // The range shrinks even when no cell was recorded for the row, and the event comes after that.
  visibleRange_.length -= 1;
  if (!fromEnd) visibleRange_.start += 1;
  RaiseRowVisibility(row, false);
}

void TableView::RecycleAll() {
  while (!visibleCells_.empty()) RecycleEdgeRow(true);
  visibleRange_ = {0, 0};
}

void TableView::Recycle(const Ref<TableViewCell>& cell) {
  if (!cell) return;  // destroyed while shown
  const std::string id = cell->ReuseIdentifier();
  auto tr = cell->transform();
  // Out of the content first, so that a cell waiting for its end-of-frame destruction is not
  // counted among the content's children.
  if (tr && poolRoot_) tr->SetParent(poolRoot_, false);
  if (id.empty()) {
    engine::Object::Destroy(cell->gameObject().get());
    return;
  }
  auto it = pools_.find(id);
  if (it == pools_.end()) it = pools_.emplace(id, std::list<Ref<TableViewCell>>{}).first;
  it->second.push_back(cell);
}

void TableView::TakeBackUnusedCell(const Ref<TableViewCell>& cell) { Recycle(cell); }

Ref<TableViewCell> TableView::DequeueReusableCell(std::string_view identifier) {
  auto it = pools_.find(identifier);
  if (it == pools_.end()) return {};
  while (!it->second.empty()) {
    auto cell = it->second.front();
    it->second.pop_front();
    if (cell) return cell;  // a parked cell destroyed by others is dropped
  }
  return {};
}

size_t TableView::PoolSize(std::string_view identifier) const {
  auto it = pools_.find(identifier);
  // Cells destroyed while parked still count until DequeueReusableCell comes across them.
  return it == pools_.end() ? 0 : it->second.size();
}

Ref<TableViewCell> TableView::GetVisibleCell(int row) const {
  auto it = visibleCells_.find(row);
  return it == visibleCells_.end() ? Ref<TableViewCell>{} : it->second;
}

void TableView::UpdateSpacers() {
  const float spacing = Spacing();
  const float t = TopPadding(), b = BottomPadding();
  // Rows above the first visible one: the sum of their kept heights, which is the bottom of
  // the row just above.
  float s = visibleRange_.start > 0 ? RowBottom(visibleRange_.start - 1) : 0.0f;
  topSpacer_->preferredHeight = s;
  // An active spacer of height 0 would still cost the group's spacing.
  topSpacer_->gameObject()->SetActive(s > 0);
  for (int row = visibleRange_.start; row < visibleRange_.end(); ++row) s += rowHeights_[row];
  // The spacing goes off once for the gap the group puts above the bottom spacer. With kept
  // heights 50, 60, 60, 60, paddings of 5 and rows 0 and 1 visible: 240 - 110 - 10 - 10 = 110, the
  // other rows' 120 less one gap.
  const float rest = scrollRect_->content->rect().height - s - t - b - spacing;
  bottomSpacer_->preferredHeight = rest;
  // With the last row in view the rest is zero or below, so the spacer is switched off.
  bottomSpacer_->gameObject()->SetActive(rest > 0);
}

}  // namespace ui
