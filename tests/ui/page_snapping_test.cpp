// Paged scrolling: the nearest page and the easing towards it, the axis decision of a press,
// the scroll bar's snap targets and its smoothing, and the drag forwarder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Player.h"
#include "engine/ui/Scrollbar.h"
#include "tests/support/CaptureLog.h"
#include "tests/engine/UiScene.h"
#include "ui/paging/DragEventForwarder.h"
#include "ui/paging/PageSnapping.h"
#include "ui/paging/ScrollbarPageSnapper.h"
#include "ui/settings/UiSettings.h"

namespace {

constexpr std::array<float, 3> kPages{0, 0.5f, 1};

struct EaseCase {
  float position;
  float target;
};

class NearestPageTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(NearestPageTest, EasesTowardsTheNearestPageTheEarlierOnATie) {
  const auto c = GetParam();
  auto eased = ui::EaseTowardsNearestPage(c.position, kPages, 1.0f / 60, 4.0f);
  ASSERT_TRUE(eased);
  EXPECT_EQ(eased->target, c.target);
  // Lerp with t = 4/60: a fifteenth of the way there.
  const float t = 1.0f / 60 * 4.0f;
  EXPECT_EQ(eased->position, c.position + (c.target - c.position) * t);
}

INSTANTIATE_TEST_SUITE_P(Pages, NearestPageTest,
                         ::testing::Values(EaseCase{0.0f, 0.0f}, EaseCase{0.1f, 0.0f}, EaseCase{0.25f, 0.0f},
                                           EaseCase{0.2501f, 0.5f}, EaseCase{0.5f, 0.5f}, EaseCase{0.74f, 0.5f},
                                           EaseCase{0.75f, 0.5f}, EaseCase{0.7501f, 1.0f}, EaseCase{1.0f, 1.0f},
                                           EaseCase{-0.3f, 0.0f}, EaseCase{1.4f, 1.0f}));

TEST(PageEasing, RepeatedStepsSettleOnEachPage) {
  for (float start : {0.2f, 0.3f, 0.6f, 0.9f}) {
    float p = start, target = -1;
    for (int frame = 0; frame < 300; ++frame) {
      auto eased = ui::EaseTowardsNearestPage(p, kPages, 1.0f / 60, 4.0f);
      p = eased->position;
      target = eased->target;
    }
    EXPECT_NEAR(p, target, 1e-5) << start;
    EXPECT_EQ(target, *ui::NearestPage(start, kPages)) << start;
  }
}

TEST(PageEasing, ALongFrameLandsWithoutOvershootAndNoPagesMeansNoEasing) {
  auto eased = ui::EaseTowardsNearestPage(0.4f, kPages, 1.0f, 4.0f);  // t = 4, clamped to 1
  EXPECT_EQ(eased->position, 0.5f);
  EXPECT_FALSE(ui::EaseTowardsNearestPage(0.4f, {}, 1.0f / 60, 4.0f));
}

TEST(AxisDecision, TheFirstClearDifferenceHoldsUntilTheRelease) {
  using namespace ui::drag_state;
  ui::AxisDecision d{kFree, true};
  d = ui::DecideAxis(d, true, false, 0.0f, 0.0f);  // a press without movement decides nothing
  EXPECT_EQ(d.state, kFree);
  EXPECT_TRUE(d.axisFree);
  d = ui::DecideAxis(d, true, false, -0.5f, 0.5f);  // equal sizes decide nothing either
  EXPECT_EQ(d.state, kFree);
  d = ui::DecideAxis(d, true, false, -0.6f, 0.5f);  // |A| wins
  EXPECT_EQ(d.state, kAxisA);
  EXPECT_FALSE(d.axisFree);
  d = ui::DecideAxis(d, true, false, 0.0f, 3.0f);  // held: the decision stays
  EXPECT_EQ(d.state, kAxisA);
  d = ui::DecideAxis(d, false, true, 0.0f, 3.0f);
  EXPECT_EQ(d.state, kFree);
  EXPECT_TRUE(d.axisFree);
  d = ui::DecideAxis(d, true, false, 0.1f, -0.2f);
  EXPECT_EQ(d.state, kAxisB);
  d = ui::DecideAxis(d, false, false, 5.0f, 0.0f);  // not held and not released: unchanged
  EXPECT_EQ(d.state, kAxisB);
}

struct SnapCase {
  float value;
  float target;
};
class SnapTargetTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapTargetTest, EachBoundaryBelongsToTheLowerTarget) {
  EXPECT_EQ(ui::SnapTargetFor(GetParam().value), GetParam().target) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Targets, SnapTargetTest,
                         ::testing::Values(SnapCase{0, 0}, SnapCase{0.125f, 0}, SnapCase{0.1251f, 0.25f},
                                           SnapCase{0.375f, 0.25f}, SnapCase{0.3751f, 0.5f}, SnapCase{0.625f, 0.5f},
                                           SnapCase{0.6251f, 0.75f}, SnapCase{0.875f, 0.75f},
                                           SnapCase{0.8751f, 1}, SnapCase{1, 1}));

struct SnapperScene {
  SnapperScene() {
    auto go = engine::GameObject::New("Bar");
    bar = go->AddComponent<engine::Scrollbar>();
    snapper = go->AddComponent<ui::ScrollbarPageSnapper>();
    snapper->SnapBar = bar;
    bar->onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<engine::Scrollbar> bar;
  engine::Ref<ui::ScrollbarPageSnapper> snapper;
  std::vector<float> values;
};

TEST(ScrollbarPageSnapper, SmoothsToTheTargetLandsExactlyAndStops) {
  SnapperScene s;
  s.bar->SetValueWithoutNotify(0.3751f);
  s.snapper->Snap();
  EXPECT_EQ(s.snapper->SnapTarget, 0.5f);
  EXPECT_TRUE(s.snapper->Snapping);
  EXPECT_EQ(s.capture.log->CountContaining(std::string(ui::settings::kSnapTargetLine) + "0.5"), 1u);
  int frames = 0;
  while (s.snapper->Snapping && frames < 600) {
    s.player.Step();
    ++frames;
  }
  EXPECT_FALSE(s.snapper->Snapping);
  EXPECT_EQ(s.bar->value(), 0.5f) << "landed on the target exactly";
  ASSERT_GE(s.values.size(), 2u);
  EXPECT_EQ(s.values.back(), 0.5f);
  for (size_t i = 1; i < s.values.size(); ++i) EXPECT_GT(s.values[i], s.values[i - 1]) << "no overshoot";
  EXPECT_LT(frames, 120);
  // Moved by the user afterwards: not pulled back until the next Snap.
  s.bar->SetValue(0.7f);
  for (int i = 0; i < 30; ++i) s.player.Step();
  EXPECT_EQ(s.bar->value(), 0.7f);
}

TEST(ScrollbarPageSnapper, WithinADistanceOfTheTargetItLandsOnTheNextFrame) {
  SnapperScene s;
  s.bar->SetValueWithoutNotify(0.375f);
  s.snapper->Snap();
  EXPECT_EQ(s.snapper->SnapTarget, 0.25f);
  s.bar->SetValueWithoutNotify(0.259f);
  s.player.Step();
  EXPECT_FALSE(s.snapper->Snapping);
  EXPECT_EQ(s.values, (std::vector<float>{0.25f}));
}

TEST(ScrollbarPageSnapper, EndingADragOfTheBarSnapsIt) {
  reelhost::test::UiScene scene;
  auto bar = scene.NewImage("Bar", scene.root(), 100, 100, 200, 20);
  auto handle = scene.NewImage("Handle", bar->rectTransform(), 0, 0, 0, 0)->rectTransform();
  auto scrollbar = bar->gameObject()->AddComponent<engine::Scrollbar>();
  scrollbar->handleRect = handle;
  scrollbar->SetSize(0.2f);
  auto snapper = bar->gameObject()->AddComponent<ui::ScrollbarPageSnapper>();
  snapper->SnapBar = scrollbar;
  scene.player.Step();
  scene.Press(120, 110);     // the handle's centre (x 100..140)
  scene.MoveTo(196, 110);    // 76 of 160 px: 0.475
  EXPECT_NEAR(scrollbar->value(), 0.475f, 1e-6);
  scene.Release();
  EXPECT_TRUE(snapper->Snapping);
  EXPECT_EQ(snapper->SnapTarget, 0.5f);
  for (int i = 0; i < 120; ++i) scene.player.Step();
  EXPECT_EQ(scrollbar->value(), 0.5f);
}

// A drag target that notes what reaches it.
class DragNotes : public engine::Behaviour,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
 public:
  std::vector<std::string> notes;
  void OnBeginDrag(engine::PointerEventData& e) override { Note("begin", e); }
  void OnDrag(engine::PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(engine::PointerEventData& e) override { Note("end", e); }

 private:
  void Note(const char* what, engine::PointerEventData& e) {
    notes.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e.position.x)));
  }
};

TEST(DragEventForwarder, PassesEachDragEventOnWithTheSameDataOrDropsIt) {
  reelhost::test::UiScene scene;
  auto page = engine::GameObject::New("Page")->AddComponent<DragNotes>();
  auto item = scene.NewImage("Item", scene.root(), 0, 0, 300, 300);
  auto forwarder = item->gameObject()->AddComponent<ui::DragEventForwarder>();
  forwarder->ForwardTarget = page;
  scene.Press(100, 100);
  scene.MoveTo(150, 100);
  scene.Release();
  EXPECT_EQ(page->notes, (std::vector<std::string>{"begin@150", "drag@150", "end@150"}));
  engine::Object::DestroyImmediate(page->gameObject().get());
  scene.Press(100, 100);
  scene.MoveTo(150, 100);
  scene.Release();  // nothing to forward to: nothing happens
  auto plain = engine::GameObject::New("Plain")->AddComponent<engine::Scrollbar>();
  forwarder->ForwardTarget = engine::Ref<engine::Component>(plain);
  engine::PointerEventData data;
  forwarder->OnEndDrag(data);  // a target without that handler: nothing either
}

}  // namespace
