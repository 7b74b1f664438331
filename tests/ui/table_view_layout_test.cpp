// The table view with the engine's own vertical layout group: after the frame's layout step
// every visible cell lies where the table says its row lies.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ui/TableViewRig.h"
#include "ui/tableview/TableView.h"

using namespace engine;

namespace {

TEST(TableViewLayout, CellsLandAtTheirRowsPlacesAfterTheLayoutStep) {
  Player player;
  auto canvas = GameObject::New("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto tableObject = GameObject::New("Table");
  tableObject->SetActive(false);
  auto own = tableObject->AddComponent<RectTransform>();
  own->SetParent(canvas->transform());
  own->SetSizeDelta({300, 500});
  auto contentObject = GameObject::New("Content");
  auto content = contentObject->AddComponent<RectTransform>();
  content->SetParent(own);
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 500});
  auto group = contentObject->AddComponent<VerticalLayoutGroup>();
  group->spacing = 6;
  group->padding.top = 12;
  group->padding.bottom = 8;
  group->childControlHeight = true;
  group->childForceExpandHeight = false;
  auto scroll = tableObject->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  scroll->inertia = false;
  auto table = tableObject->AddComponent<ui::TableView>();
  tableObject->SetActive(true);
  auto source = std::make_shared<reelhost::test::HeightsSource>();
  source->heights = reelhost::test::MixedHeights(300);
  table->SetDataSource(source);
  table->ReloadData();
  for (float y : {0.0f, 9.0f, 777.0f, 5000.0f, 12000.0f}) {
    table->SetScrollPosition(y);
    player.Step();  // the rows follow in LateUpdate, the layout step places them
    const float contentTop = content->rect().yMax();
    ASSERT_FALSE(table->VisibleCells().empty());
    for (auto& [row, cell] : table->VisibleCells()) {
      Vector3 corners[4];
      RefCast<RectTransform>(cell->transform())->GetWorldCorners(corners);
      const float top = contentTop - content->InverseTransformPoint(corners[1]).y;
      const float bottom = contentTop - content->InverseTransformPoint(corners[0]).y;
      EXPECT_NEAR(top, table->RowPosition(row, true), 0.05f) << "row " << row << " at " << y;
      EXPECT_NEAR(bottom, table->RowPosition(row, false), 0.05f) << "row " << row << " at " << y;
    }
  }
}

}  // namespace
