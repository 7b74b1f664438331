/*
 * Checks small engine pieces one at a time: random ranges, delayed destruction, rectangle corners,
 * the dropdown caption, the current event system and creation of components by type name. The
 * random tests reseed one shared generator and need no Player; the others create a Player before
 * their objects, so it outlives the references to them. Where destruction is tested, a reference
 * that turns false is the sign that its object is gone, and Step moves the frame on.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/CaptureLog.h"

using namespace engine;

TEST(Random, IntRangeExcludesMaxAndCoversTheRestInEitherOrder) {
  Random::InitState(7);
  struct Case {
    int32_t min, max;
    std::set<int32_t> expected;
  };
  // The first argument can be drawn and the second cannot, even when the range runs downwards: 3,
  // 0 yields 3, 2 and 1. Equal ends return that value. With 500 draws, missing one of at most
  // three values is practically impossible.
  for (const Case& c : {Case{0, 3, {0, 1, 2}}, Case{5, 5, {5}}, Case{3, 0, {3, 2, 1}}, Case{-2, 0, {-2, -1}}}) {
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) seen.insert(Random::Range(c.min, c.max));
    EXPECT_EQ(seen, c.expected) << c.min << ".." << c.max;
  }
  // The widest range neither overflows nor returns max.
  for (int i = 0; i < 100; ++i) EXPECT_NE(Random::Range(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(Random, FloatRangeStaysInsideBothEndsAndIsRepeatableBySeed) {
  Random::InitState(11);
  std::array<float, 8> first{};
  for (float& f : first) {
    f = Random::Range(-1.5f, 2.5f);
    EXPECT_GE(f, -1.5f);
    EXPECT_LE(f, 2.5f);
  }
  Random::InitState(11);
  // Exact equality is intended: the same seed and the same calls must give the same floats.
  for (float f : first) EXPECT_EQ(Random::Range(-1.5f, 2.5f), f);
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
  // The distance between the ends is 6e38, beyond the largest float of about 3.4e38, so computing
  // max - min in float would give infinity.
  float wide = Random::Range(-3.0e38f, 3.0e38f);
  EXPECT_TRUE(std::isfinite(wide));
}

TEST(DelayedDestroy, TakesEffectAtTheEndOfTheFrameOnceTheDelayHasPassed) {
  Player player;
  auto go = GameObject::New("a");
  auto canvas = go->AddComponent<Canvas>();
  Object::Destroy(canvas.get(), 0.1);
  double start = Time::time();
  int frames = 0;
  while (canvas && frames < 100) {
    // Checked while the canvas is still alive, before each step, so it fails if destruction comes
    // late. The 1e-9 absorbs rounding in the summed frame times.
    EXPECT_LT(Time::time() - start, 0.1 - 1e-9) << "still there after the delay";
    player.Step();
    ++frames;
  }
  EXPECT_FALSE(canvas);
  // More than one frame must pass, or the delay was ignored.
  EXPECT_GT(frames, 1);
  EXPECT_GE(Time::time() - start + 1e-9, 0.1);
  EXPECT_TRUE(go);  // only the component went
}

TEST(DelayedDestroy, AnObjectDestroyedMeanwhileIsDroppedAndZeroDelayIsTheEndOfThisFrame) {
  Player player;
  auto a = GameObject::New("a");
  auto b = GameObject::New("b");
  Object::Destroy(a.get(), 0.5);
  // Leaves the delayed request for a pending while its object is already gone.
  Object::DestroyImmediate(a.get());
  Object::Destroy(b.get(), 0);
  // A delay of 0 still defers: b lives until the step ends.
  EXPECT_TRUE(b);
  player.Step();
  EXPECT_FALSE(b);
  for (int i = 0; i < 40; ++i) player.Step();  // the dead entry is skipped without harm
}

TEST(RectTransform, WorldCornersFollowPivotPositionAndScale) {
  Player player;
  auto parent = GameObject::New("parent");
  parent->transform()->SetLocalPosition({10, 20, 0});
  parent->transform()->SetLocalScale({2, 2, 1});
  auto child = GameObject::New("child");
  child->transform()->SetParent(parent->transform());
  child->transform()->SetLocalPosition({1, 1, 0});
  auto rect = child->AddComponent<RectTransform>();
  rect->SetSizeDelta({4, 2});
  // With the pivot at the bottom-left corner the rect extends right and up from its position. The
  // parent's scale applies to that position too: 10 + 2 x 1 = 12 and 20 + 2 x 1 = 22.
  rect->SetPivot({0, 0});
  std::array<Vector3, 4> c{};
  rect->GetWorldCorners(c);
  // Origin (12, 22); size scaled to 8 x 4; order: bottom left, top left, top right, bottom right.
  EXPECT_EQ(c[0], (Vector3{12, 22, 0}));
  EXPECT_EQ(c[1], (Vector3{12, 26, 0}));
  EXPECT_EQ(c[2], (Vector3{20, 26, 0}));
  EXPECT_EQ(c[3], (Vector3{20, 22, 0}));
}

TEST(RectTransform, FewerThanFourCornersLogsAnErrorAndFillsNothing) {
  reelhost::test::CaptureScope capture;
  Player player;
  auto rect = GameObject::New("r")->AddComponent<RectTransform>();
  // The sevens are markers: a corner written before the size check would change one of them.
  std::array<Vector3, 3> c{Vector3{7, 7, 7}, Vector3{7, 7, 7}, Vector3{7, 7, 7}};
  rect->GetWorldCorners(c);
  for (const auto& v : c) EXPECT_EQ(v, (Vector3{7, 7, 7}));
  // Capturing began before the Player was made, so its creation must log nothing either.
  ASSERT_EQ(capture.log->Lines().size(), 1u);
  EXPECT_EQ(capture.log->Lines()[0].type, LogType::Error);
}

TEST(Dropdown, CaptionFollowsRefreshAndClear) {
  Player player;
  auto d = GameObject::New("d")->AddComponent<Dropdown>();
  d->options = {{"a"}, {"b"}};
  // Writing value directly may leave it out of range; RefreshShownValue brings 5 down to the last
  // index, 1, before it takes the caption.
  d->value = 5;
  d->RefreshShownValue();
  EXPECT_EQ(d->value, 1);
  EXPECT_EQ(d->captionText, "b");
  d->ClearOptions();
  EXPECT_TRUE(d->options.empty());
  EXPECT_EQ(d->value, 0);
  EXPECT_EQ(d->captionText, "");
}

TEST(EventSystemBehaviour, FirstEnabledIsCurrentUntilDisabled) {
  Player player;
  EXPECT_FALSE(EventSystemBehaviour::current());
  auto first = GameObject::New("es1")->AddComponent<EventSystemBehaviour>();
  auto second = GameObject::New("es2")->AddComponent<EventSystemBehaviour>();
  EXPECT_EQ(EventSystemBehaviour::current().get(), first.get());
  first->SetEnabled(false);
  // The second one is enabled but does not take over when the current one is disabled.
  EXPECT_FALSE(EventSystemBehaviour::current());
  Object::DestroyImmediate(second->gameObject().get());
  EXPECT_FALSE(EventSystemBehaviour::current());
}

TEST(TypeRegistry, UiComponentsAreAddedByName) {
  Player player;
  auto go = GameObject::New("ui");
  // The registered name can differ from the C++ class: EventSystemBehaviour is created as
  // "EventSystem".
  for (const char* name : {"Canvas", "Dropdown", "EventSystem", "RectTransform"}) {
    auto c = go->AddComponent(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->TypeName(), name);
  }
}
