// The skeletal runtime's stand-in on game time: completion once or per loop, events on every
// loop in time order, End when replaced or cleared, queued animations, callbacks that set new
// animations, time scales, the start animation of SkeletonAnimation, and the data format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Prefab.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/support/CaptureLog.h"

using namespace engine::spine;
using ::testing::ElementsAre;

namespace {

constexpr const char* kHero = R"({"animations": [
  {"name": "idle", "duration": 1.0, "events": [{"name": "blink", "time": 0.5}, {"name": "breath", "time": 0}]},
  {"name": "win", "duration": 0.5, "events": [{"name": "coins", "time": 0.25, "int": 3, "float": 0.5, "string": "gold"}]},
  {"name": "pose", "duration": 0}
]})";

struct SkeletonFixture : ::testing::Test {
  std::shared_ptr<SkeletonDataAsset> data = SkeletonDataAsset::Parse(kHero, "hero");
  AnimationState state{data};
  std::vector<std::string> calls;

  void Listen(const std::shared_ptr<TrackEntry>& e) {
    auto name = e->animation().name;
    e->Start = [this, name](TrackEntry&) { calls.push_back("start " + name); };
    e->End = [this, name](TrackEntry&) { calls.push_back("end " + name); };
    e->Complete = [this, name](TrackEntry&) { calls.push_back("complete " + name); };
    e->EventFired = [this, name](TrackEntry&, const Event& ev) { calls.push_back(name + ":" + ev.data->name); };
  }
};

TEST_F(SkeletonFixture, ALoopCompletesAndFiresItsEventsEveryTime) {
  auto e = state.SetAnimation(0, "idle", true);
  Listen(e);
  state.Update(0.25f);
  state.Update(1.0f);  // 1.25: across the first loop's end
  state.Update(0.75f);  // 2.0
  EXPECT_THAT(calls, ElementsAre("idle:breath", "idle:blink", "complete idle", "idle:breath", "idle:blink",
                                 "complete idle"));
  EXPECT_FLOAT_EQ(e->AnimationTime(), 0);
  EXPECT_TRUE(e->IsComplete());
}

TEST_F(SkeletonFixture, AnAnimationThatDoesNotLoopCompletesOnceAndHoldsItsLastPose) {
  auto e = state.SetAnimation(0, "win", false);
  Listen(e);
  int stateCompletes = 0;
  state.Complete = [&](TrackEntry&) { ++stateCompletes; };
  for (int i = 0; i < 10; ++i) state.Update(0.125f);
  EXPECT_THAT(calls, ElementsAre("win:coins", "complete win"));
  EXPECT_EQ(stateCompletes, 1);
  EXPECT_FLOAT_EQ(e->AnimationTime(), 0.5f);
  Skeleton skeleton(data);
  state.Apply(skeleton);
  ASSERT_EQ(skeleton.pose.size(), 1u);
  EXPECT_EQ(skeleton.pose[0].animation, "win");
  EXPECT_FLOAT_EQ(skeleton.pose[0].time, 0.5f);
  skeleton.SetToSetupPose();
  EXPECT_TRUE(skeleton.pose.empty());
}

TEST_F(SkeletonFixture, EventsCarryTheirValues) {
  auto e = state.SetAnimation(0, "win", false);
  Event got;
  e->EventFired = [&](TrackEntry&, const Event& ev) { got = ev; };
  state.Update(0.3f);
  ASSERT_NE(got.data, nullptr);
  EXPECT_EQ(got.data->intValue, 3);
  EXPECT_FLOAT_EQ(got.data->floatValue, 0.5f);
  EXPECT_EQ(got.data->stringValue, "gold");
  EXPECT_FLOAT_EQ(got.time, 0.25f);
}

TEST_F(SkeletonFixture, ReplacingOrClearingEndsTheEntry) {
  auto a = state.SetAnimation(0, "idle", true);
  Listen(a);
  auto b = state.SetAnimation(0, "win", false);
  Listen(b);
  state.SetAnimation(1, "pose", false);
  state.ClearTracks();
  EXPECT_THAT(calls, ElementsAre("end idle", "end win"));
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(1), nullptr);
}

TEST_F(SkeletonFixture, AQueuedAnimationFollowsWhenTheCurrentOneHasPlayed) {
  auto a = state.SetAnimation(0, "win", false);
  Listen(a);
  auto b = state.AddAnimation(0, "idle", true, 0);
  Listen(b);
  state.Update(0.375f);
  EXPECT_EQ(state.GetCurrent(0), a);
  state.Update(0.25f);  // 0.625: win ended at 0.5, idle has played 0.125
  EXPECT_EQ(state.GetCurrent(0), b);
  EXPECT_FLOAT_EQ(b->TrackTime(), 0.125f);
  EXPECT_THAT(calls, ElementsAre("win:coins", "complete win", "end win", "start idle", "idle:breath"));
}

TEST_F(SkeletonFixture, ACallbackMaySetTheNextAnimation) {
  auto a = state.SetAnimation(0, "win", false);
  a->Complete = [&](TrackEntry&) { Listen(state.SetAnimation(0, "idle", true)); };
  state.Update(0.6f);
  ASSERT_NE(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(0)->animation().name, "idle");
  EXPECT_THAT(calls, ElementsAre("start idle"));
}

TEST_F(SkeletonFixture, TimeScalesMultiply) {
  auto e = state.SetAnimation(0, "idle", true);
  state.TimeScale = 2;
  e->TimeScale = 0.5f;
  state.Update(0.25f);
  EXPECT_FLOAT_EQ(e->TrackTime(), 0.25f);
  e->TimeScale = 0;
  state.Update(1);
  EXPECT_FLOAT_EQ(e->TrackTime(), 0.25f);
}

TEST_F(SkeletonFixture, AnUnknownAnimationIsAnArgumentErrorNamingIt) {
  try {
    state.SetAnimation(0, "dance", false);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Animation not found: dance");
  }
  EXPECT_THROW(state.AddAnimation(0, "dance", false, 0), AnimationNotFoundError);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(SkeletonDataFormat, RefusesWhatItCannotPlay) {
  const char* bad[] = {
      "{", "[]", R"({})", R"({"animations": [{"duration": 1}]})",
      R"({"animations": [{"name": "a"}, {"name": "a"}]})", R"({"animations": [{"name": "a", "duration": -1}]})",
      R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e", "time": 2}]}]})",
  };
  for (const char* text : bad) EXPECT_THROW(SkeletonDataAsset::Parse(text, "bad"), SkeletonDataFormatError) << text;
}

TEST(SkeletonAnimationComponent, PlaysItsStartAnimationOnGameTime) {
  engine::Player player;
  engine::Application::SetTargetFrameRate(8);
  auto go = engine::GameObject::New("Hero");
  go->SetActive(false);
  auto sa = go->AddComponent<SkeletonAnimation>();
  sa->skeletonDataAsset = SkeletonDataAsset::Parse(kHero, "hero");
  sa->AnimationName = "win";
  sa->timeScale = 2;
  go->SetActive(true);
  ASSERT_TRUE(sa->valid());
  int completes = 0;
  sa->state()->GetCurrent(0)->Complete = [&](TrackEntry&) { ++completes; };
  player.Step();  // 0.25 of the animation's time
  EXPECT_EQ(completes, 0);
  player.Step();
  EXPECT_EQ(completes, 1);
  ASSERT_EQ(sa->skeleton()->pose.size(), 1u);
  EXPECT_EQ(sa->skeleton()->pose[0].animation, "win");

  reelhost::test::CaptureScope capture;
  auto other = engine::GameObject::New("Other")->AddComponent<SkeletonAnimation>();
  other->AnimationName = "dance";
  other->skeletonDataAsset = SkeletonDataAsset::Parse(kHero, "hero");
  EXPECT_NE(other->state(), nullptr);
  EXPECT_EQ(capture.log->CountContaining("SkeletonAnimation 'Other': Animation not found: dance"), 1u);
}

TEST(SkeletonAnimationComponent, PrefabsSetItsFields) {
  engine::Player player;
  auto go = engine::Instantiate(engine::Prefab::Parse(
      R"({"components": [{"type": "SkeletonAnimation", "fields": {"AnimationName": "idle", "loop": true, "timeScale": 0.5}}]})",
      "hero"));
  auto sa = go->GetComponent<SkeletonAnimation>();
  ASSERT_TRUE(sa);
  EXPECT_EQ(sa->AnimationName, "idle");
  EXPECT_TRUE(sa->loop);
  EXPECT_FLOAT_EQ(sa->timeScale, 0.5f);
  EXPECT_EQ(sa->state(), nullptr) << "no data";
}

}  // namespace
