#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

using namespace engine;

namespace {

// A 200 x 300 view at the world origin (its rect runs from (-100, -150) to (100, 150)) with a
// content of 400 x 1000 hung from the view's top-left corner: at anchored position (0, 0) the
// content's top-left corner is the view's, so the vertical position reads 1 and the horizontal 0.
struct ScrollFixture : testing::Test {
  Player player;
  Ref<GameObject> view = GameObject::New("Scroll");
  Ref<ScrollRect> scroll;
  Ref<RectTransform> content;
  std::vector<Vector2> raised;

  ScrollFixture() {
    view->AddComponent<RectTransform>()->SetSizeDelta({200, 300});
    auto c = GameObject::New("Content");
    content = c->AddComponent<RectTransform>();
    content->SetParent(view->transform());
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({400, 1000});
    scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->onValueChanged.AddListener([this](Vector2 v) { raised.push_back(v); });
    player.Step();  // the first report
    raised.clear();
  }

  std::shared_ptr<PointerEventData> Pointer(Vector2 at) {
    auto e = std::make_shared<PointerEventData>();
    e->position = at;
    e->pressPosition = at;
    return e;
  }
  void BeginDrag(const std::shared_ptr<PointerEventData>& e) {
    EventSystem::Execute(view.get(), PointerEventType::InitializePotentialDrag, e);
    EventSystem::Execute(view.get(), PointerEventType::BeginDrag, e);
  }
  void DragTo(const std::shared_ptr<PointerEventData>& e, Vector2 to) {
    e->delta = to - e->position;
    e->position = to;
    EventSystem::Execute(view.get(), PointerEventType::Drag, e);
  }
  void EndDrag(const std::shared_ptr<PointerEventData>& e) { EventSystem::Execute(view.get(), PointerEventType::EndDrag, e); }
  // A drag over several frames, each moving the pointer by `step`.
  void DragOverFrames(Vector2 from, Vector2 step, int frames) {
    auto e = Pointer(from);
    BeginDrag(e);
    for (int i = 0; i < frames; ++i) {
      DragTo(e, e->position + step);
      player.Step();
    }
    EndDrag(e);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player.Step();
  }
};

struct PositionCase {
  Vector2 anchored;
  Vector2 normalized;
};

class NormalizedPosition : public ScrollFixture, public testing::WithParamInterface<PositionCase> {};

TEST_P(NormalizedPosition, ReadsWhereTheContentSitsInTheView) {
  content->SetAnchoredPosition(GetParam().anchored);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), GetParam().normalized.x, 1e-5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), GetParam().normalized.y, 1e-5f);
}

// Hidden lengths: 200 across, 700 down. Moving the content left or up shows its right or bottom.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizedPosition,
                         testing::Values(PositionCase{{0, 0}, {0, 1}}, PositionCase{{-200, 700}, {1, 0}},
                                         PositionCase{{-50, 175}, {0.25f, 0.75f}}, PositionCase{{-100, 350}, {0.5f, 0.5f}},
                                         PositionCase{{50, -70}, {-0.25f, 1.1f}}, PositionCase{{-300, 1050}, {1.5f, -0.5f}}));

TEST_F(ScrollFixture, SettersMoveTheContentAndReportOnce) {
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(content->anchoredPosition().y, 525, 1e-3f);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3f);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_NEAR(raised[0].y, 0.25f, 1e-5f);
  EXPECT_NEAR(raised[1].x, 0.5f, 1e-5f);
  Frames(2);
  EXPECT_EQ(raised.size(), 2u) << "LateUpdate reports only a change it has not reported";
  scroll->SetNormalizedPosition({0.5f, 0.25f});
  EXPECT_EQ(raised.size(), 2u) << "a position the content already has moves nothing";
}

TEST_F(ScrollFixture, LateUpdateReportsAMoveOfTheContent) {
  content->SetAnchoredPosition({0, 350});
  EXPECT_TRUE(raised.empty());
  player.Step();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_NEAR(raised[0].y, 0.5f, 1e-5f);
}

TEST_F(ScrollFixture, ADragMovesTheContentByThePointersTravel) {
  auto e = Pointer({0, 0});
  BeginDrag(e);
  DragTo(e, {-30, 120});
  EXPECT_TRUE(scroll->dragging());
  EXPECT_NEAR(content->anchoredPosition().x, -30, 1e-4f);
  EXPECT_NEAR(content->anchoredPosition().y, 120, 1e-4f);
  DragTo(e, {-50, 200});
  EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-4f);
  EndDrag(e);
  EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollFixture, AnAxisThatIsOffDoesNotMove) {
  scroll->horizontal = false;
  auto e = Pointer({0, 0});
  BeginDrag(e);
  DragTo(e, {-80, 60});
  EXPECT_EQ(content->anchoredPosition().x, 0);
  EXPECT_NEAR(content->anchoredPosition().y, 60, 1e-4f);
}

TEST_F(ScrollFixture, OnlyTheLeftButtonDrags) {
  auto e = Pointer({0, 0});
  e->button = InputButton::Right;
  BeginDrag(e);
  DragTo(e, {0, 100});
  EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 0}));
}

TEST_F(ScrollFixture, ElasticDragPastTheTopStretchesLessThanThePointerAndReturns) {
  auto e = Pointer({0, 0});
  BeginDrag(e);
  DragTo(e, {0, -100});  // pulls the content's top 100 below the view's top
  const float pulled = content->anchoredPosition().y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -100) << "the rubber band gives less than the pointer's travel";
  EndDrag(e);
  float last = pulled;
  for (int i = 0; i < 120 && content->anchoredPosition().y != 0; ++i) {
    player.Step();
    EXPECT_GE(content->anchoredPosition().y, last) << "the return never overshoots back";
    last = content->anchoredPosition().y;
  }
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  Frames(5);
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
}

TEST_F(ScrollFixture, ClampedDragStopsAtTheEnds) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  auto e = Pointer({0, 0});
  BeginDrag(e);
  DragTo(e, {50, -100});
  EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 0}));
  DragTo(e, {-500, 2000});
  EXPECT_NEAR(content->anchoredPosition().x, -200, 1e-3f);
  EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3f);
}

TEST_F(ScrollFixture, UnrestrictedContentStaysWhereItWasLeft) {
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  scroll->inertia = false;
  auto e = Pointer({0, 0});
  BeginDrag(e);
  DragTo(e, {0, -100});
  EndDrag(e);
  Frames(30);
  EXPECT_NEAR(content->anchoredPosition().y, -100, 1e-4f);
}

TEST_F(ScrollFixture, InertiaDecaysByTheDecelerationRatePerSecond) {
  content->SetAnchoredPosition({0, 100});
  player.Step();
  scroll->SetVelocity({0, 600});
  const float dt = static_cast<float>(1.0 / 60);
  player.Step();
  ASSERT_NEAR(Time::unscaledDeltaTime(), dt, 1e-6);
  const float v1 = 600 * std::pow(scroll->decelerationRate, dt);
  EXPECT_NEAR(scroll->velocity().y, v1, 1e-2f);
  EXPECT_NEAR(content->anchoredPosition().y, 100 + v1 * dt, 1e-3f);
  // After a second the speed is the rate itself times the start; then it stops below 1.
  Frames(59);
  EXPECT_NEAR(scroll->velocity().y, 600 * scroll->decelerationRate, 1.0f);
  Frames(240);
  EXPECT_EQ(scroll->velocity().y, 0);
  const float rest = content->anchoredPosition().y;
  Frames(3);
  EXPECT_EQ(content->anchoredPosition().y, rest);
}

TEST_F(ScrollFixture, WithoutInertiaTheContentStopsWhenReleased) {
  scroll->inertia = false;
  content->SetAnchoredPosition({0, 100});
  scroll->SetVelocity({0, 600});
  player.Step();
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_EQ(content->anchoredPosition().y, 100);
}

TEST_F(ScrollFixture, AFlickKeepsTheContentMovingAfterRelease) {
  DragOverFrames({0, 0}, {0, 20}, 6);
  const float released = content->anchoredPosition().y;
  EXPECT_NEAR(released, 120, 1e-3f);
  EXPECT_GT(scroll->velocity().y, 100) << "the drag's speed is measured";
  player.Step();
  EXPECT_GT(content->anchoredPosition().y, released);
  EXPECT_TRUE(!raised.empty());
}

TEST_F(ScrollFixture, ContentShorterThanTheViewReturnsToTheTop) {
  content->SetSizeDelta({200, 100});
  content->SetAnchoredPosition({0, 50});
  // Nothing hidden: the content counts as the view's height from its top down, whose bottom is
  // now above the view's.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
  Frames(120);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0) << "at rest nothing is hidden below, as the engine reads it";
}

TEST_F(ScrollFixture, AViewportChildIsTheViewWhenSet) {
  auto vp = GameObject::New("Viewport")->AddComponent<RectTransform>();
  vp->SetParent(view->transform());
  vp->SetSizeDelta({200, 500});
  content->SetParent(vp);
  scroll->viewport = vp;
  EXPECT_EQ(scroll->viewRect().get(), vp.get());
  content->SetAnchoredPosition({0, 250});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5f);  // 500 hidden
}

TEST_F(ScrollFixture, ScrollbarsShowTheViewsShareAndPositionAndMoveTheContent) {
  auto bar = GameObject::New("Bar")->AddComponent<Scrollbar>();
  scroll->verticalScrollbar = bar;
  scroll->SetVerticalNormalizedPosition(0.25f);
  player.Step();
  EXPECT_NEAR(bar->size(), 0.3f, 1e-5f);  // 300 of 1000
  EXPECT_NEAR(bar->value(), 0.25f, 1e-5f);
  bar->SetValue(0.75f);  // the player moves the bar
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
  EXPECT_NEAR(content->anchoredPosition().y, 175, 1e-3f);
  scroll->SetEnabled(false);
  bar->SetValue(0.1f);  // a disabled scroll rect no longer listens
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
}

}  // namespace

