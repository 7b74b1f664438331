#pragma once
// A table view on a scroll view, for tests and benchmarks: a W x H table object with a
// ScrollRect (unrestricted, no inertia, so positions stay where they are set), a content hung
// from its top edge with a vertical group, and a data source of fixed heights that makes plain
// cells (or cells of one identifier per row) and counts what it was asked.
// The content carries the engine's VerticalLayoutGroup; the table only reads its spacing and
// padding and sets sizes, so these numbers do not depend on how the group places children.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/tableview/TableView.h"
#include "ui/tableview/TableViewCell.h"
#include "ui/tableview/TableViewDataSource.h"

namespace reelhost::test {

// A cell whose pool is named by its field (empty: never pooled).
class IdentifiedCell : public ui::TableViewCell {
 public:
  std::string id = "plain";
  std::string ReuseIdentifier() const override { return id; }
};

struct HeightsSource : ui::TableViewDataSource {
  std::vector<float> heights;
  // The identifier of each row's cell; "plain" for every row unless set.
  std::function<std::string(int)> identifier = [](int) { return std::string("plain"); };
  bool giveNoCell = false;
  int countOverride = 0;  // used when non-zero
  int countCalls = 0, heightCalls = 0, cellCalls = 0, made = 0;

  int NumberOfRows(ui::TableView&) override {
    ++countCalls;
    return countOverride ? countOverride : static_cast<int>(heights.size());
  }
  float HeightForRow(ui::TableView&, int row) override {
    ++heightCalls;
    return heights.at(static_cast<size_t>(row));
  }
  engine::Ref<ui::TableViewCell> CellForRow(ui::TableView& table, int row) override {
    ++cellCalls;
    if (giveNoCell) return {};
    const std::string id = identifier(row);
    if (auto reused = table.DequeueReusableCell(id)) return reused;
    ++made;
    auto go = engine::GameObject::New("cell");
    go->AddComponent<engine::RectTransform>();
    auto cell = go->AddComponent<IdentifiedCell>();
    cell->id = id;
    return cell;
  }
};

struct TableRig {
  engine::Ref<engine::GameObject> tableObject;
  engine::Ref<engine::ScrollRect> scroll;
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::VerticalLayoutGroup> group;
  engine::Ref<ui::TableView> table;
  std::shared_ptr<HeightsSource> source = std::make_shared<HeightsSource>();

  explicit TableRig(float width = 300, float height = 500, float spacing = 4, int padTop = 10, int padBottom = 6) {
    tableObject = engine::GameObject::New("Table");
    tableObject->SetActive(false);  // wakes once the parts are in place
    tableObject->AddComponent<engine::RectTransform>()->SetSizeDelta({width, height});
    auto c = engine::GameObject::New("Content");
    content = c->AddComponent<engine::RectTransform>();
    content->SetParent(tableObject->transform());
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, height});
    group = c->AddComponent<engine::VerticalLayoutGroup>();
    group->spacing = spacing;
    group->padding.top = padTop;
    group->padding.bottom = padBottom;
    scroll = tableObject->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    table = tableObject->AddComponent<ui::TableView>();
    tableObject->SetActive(true);
    table->SetDataSource(source);
  }
};

// Row heights of a mixed list: 40 to 100 in an irregular but fixed pattern.
inline std::vector<float> MixedHeights(int n) {
  std::vector<float> h(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) h[static_cast<size_t>(i)] = 40.0f + static_cast<float>((i * 37 + i / 7) % 5) * 15.0f;
  return h;
}

}  // namespace reelhost::test
