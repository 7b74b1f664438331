// DragAxisController and PageSnapScroller over a real scroll view: a drag that starts mostly
// horizontal pages, one that starts mostly vertical goes to the lists inside, and the page view
// eases onto the nearest page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "tests/support/CaptureLog.h"
#include "tests/engine/UiScene.h"
#include "ui/controls/SmallComponents.h"
#include "ui/paging/DragAxisController.h"
#include "ui/settings/UiSettings.h"

namespace {

using namespace engine;

struct PagesScene : reelhost::test::UiScene {
  PagesScene() {
    auto viewport = NewImage("Pages", root(), 0, 0, 400, 300);
    content = NewRect("Content", viewport->rectTransform(), 0, 0, 1200, 300);
    scroll = viewport->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    inner = GameObject::New("List")->AddComponent<ui::EmptyBehaviour>();
    controller = GameObject::New("Controller")->AddComponent<ui::DragAxisController>();
    controller->PageScroll = scroll;
    controller->InnerBehaviours = {inner};
    player.Step();
  }
  Ref<RectTransform> content;
  Ref<ScrollRect> scroll;
  Ref<ui::EmptyBehaviour> inner;
  Ref<ui::DragAxisController> controller;
};

TEST(DragAxisController, APressWithoutMovementLeavesEverythingEnabled) {
  PagesScene s;
  s.Press(200, 150);
  s.player.Step();
  EXPECT_EQ(s.controller->State, 0);
  EXPECT_TRUE(s.controller->AxisFree);
  EXPECT_TRUE(s.scroll->enabled());
  EXPECT_TRUE(s.inner->enabled());
  s.Release();
}

struct DragCase {
  const char* name;
  float dx, dy;
  int32_t state;
  bool pageOn, innerOn;
};

class DragAxisTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragAxisTest, TheFirstClearMoveDecidesUntilTheRelease) {
  const auto c = GetParam();
  PagesScene s;
  s.Press(200, 150);
  s.MoveTo(200 + c.dx, 150 + c.dy);
  EXPECT_EQ(s.controller->State, c.state);
  EXPECT_FALSE(s.controller->AxisFree);
  EXPECT_EQ(s.scroll->enabled(), c.pageOn);
  EXPECT_EQ(s.inner->enabled(), c.innerOn);
  s.MoveTo(200 + c.dx + c.dy * 3, 150 + c.dy + c.dx * 3);  // the other way round: decided already
  EXPECT_EQ(s.controller->State, c.state);
  s.Release();
  EXPECT_EQ(s.controller->State, 0);
  EXPECT_TRUE(s.controller->AxisFree);
  EXPECT_TRUE(s.scroll->enabled());
  EXPECT_TRUE(s.inner->enabled());
}

INSTANTIATE_TEST_SUITE_P(Moves, DragAxisTest,
                         ::testing::Values(DragCase{"MostlyHorizontal", 30, 5, 1, true, false},
                                           DragCase{"MostlyVertical", 4, -25, 2, false, true},
                                           DragCase{"LeftAndUp", -40, 39, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PageCase {
  float start, page;
};
class PageEaseTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageEaseTest, ThePageViewSettlesOnTheNearestPage) {
  PagesScene s;
  s.scroll->SetHorizontalNormalizedPosition(GetParam().start);
  for (int i = 0; i < 240; ++i) s.player.Step();
  EXPECT_EQ(s.controller->PageTarget, GetParam().page);
  EXPECT_NEAR(s.scroll->horizontalNormalizedPosition(), GetParam().page, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageEaseTest,
                         ::testing::Values(PageCase{0.1f, 0}, PageCase{0.25f, 0}, PageCase{0.3f, 0.5f},
                                           PageCase{0.75f, 0.5f}, PageCase{0.8f, 1}, PageCase{1, 1}));

TEST(PageSnapScroller, LogsItsLineAndEasesEveryStep) {
  reelhost::test::CaptureScope capture;
  PagesScene s;
  Object::DestroyImmediate(s.controller.get());
  auto scroller = GameObject::New("Scroller")->AddComponent<ui::PageSnapScroller>();
  scroller->PageScroll = s.scroll;
  s.scroll->SetHorizontalNormalizedPosition(0.6f);
  s.player.Step();
  EXPECT_EQ(scroller->PageTarget, 0.5f);
  EXPECT_LT(s.scroll->horizontalNormalizedPosition(), 0.6f);
  EXPECT_GE(capture.log->CountContaining(ui::settings::kPageSnapStepLine), 1u);
}

}  // namespace
