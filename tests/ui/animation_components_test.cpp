// The animation components: SpineAnimationPlayer's start and Play (every track cleared, the
// runtime's error for a name the skeleton lacks), AnimatorFloatSetter, AnimatorLuaBridge calling
// the bound Lua table when a state is entered and left (and only logging without one), and
// TweenEffect's actions on game time with Reset (which ends every tween, the sequence's line
// never logged).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/script/LuaComponent.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/LuaHostFixture.h"
#include "ui/UiTypes.h"
#include "ui/animation/AnimatorFloatSetter.h"
#include "ui/animation/AnimatorLuaBridge.h"
#include "ui/animation/SpineAnimationPlayer.h"
#include "ui/animation/TweenEffect.h"
#include "ui/settings/UiSettings.h"

using engine::Vector3;
using ::testing::ElementsAre;

namespace {

constexpr int kFps = 8;

void Frames(engine::Player& player, double seconds) {
  for (int i = 0, n = static_cast<int>(std::lround(seconds * kFps)); i < n; ++i) player.Step();
}

// ---- SpineAnimationPlayer ---------------------------------------------------------------

constexpr const char* kHero = R"({"animations": [{"name": "idle", "duration": 1}, {"name": "win", "duration": 2},
                                                  {"name": "blink", "duration": 0.5}]})";

struct SpineFixture : ::testing::Test {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<engine::GameObject> go = engine::GameObject::New("Hero");
  engine::Ref<engine::spine::SkeletonAnimation> skeleton;

  void SetUp() override {
    engine::Application::SetTargetFrameRate(kFps);
    go->SetActive(false);
    skeleton = go->AddComponent<engine::spine::SkeletonAnimation>();
    skeleton->skeletonDataAsset = engine::spine::SkeletonDataAsset::Parse(kHero, "hero");
    skeleton->AnimationName = "idle";
    skeleton->loop = false;
  }
};

TEST_F(SpineFixture, AnEmptyNamePlaysTheSkeletonsStartAnimationWithItsOwnLoopFlag) {
  auto p = go->AddComponent<ui::SpineAnimationPlayer>();
  p->Loop = true;
  go->SetActive(true);
  EXPECT_FALSE(p->Skeleton == nullptr) << "taken from its object";
  EXPECT_EQ(p->AnimationName, "idle");
  player.Step();  // Start
  auto entry = skeleton->state()->GetCurrent(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->animation().name, "idle");
  EXPECT_TRUE(entry->Loop);
}

TEST_F(SpineFixture, WithoutASkeletonItDoesNothing) {
  auto bare = engine::GameObject::New("Bare")->AddComponent<ui::SpineAnimationPlayer>();
  player.Step();
  EXPECT_TRUE(bare->Skeleton == nullptr);
  EXPECT_TRUE(bare->AnimationName.empty());
  EXPECT_TRUE(capture.log->Lines().empty());
  EXPECT_THROW(bare->Play(0, "idle", false), engine::MissingReferenceError);
}

TEST_F(SpineFixture, PlayClearsEveryTrackAndStartsFromTheSetupPose) {
  auto p = go->AddComponent<ui::SpineAnimationPlayer>();
  go->SetActive(true);
  Frames(player, 0.25);
  skeleton->state()->SetAnimation(2, "blink", true);
  player.Step();
  ASSERT_EQ(skeleton->skeleton()->pose.size(), 3u);
  std::vector<std::string> ended;
  skeleton->state()->End = [&](engine::spine::TrackEntry& e) { ended.push_back(e.animation().name); };
  auto entry = p->Play(1, "win", true);
  EXPECT_THAT(ended, ElementsAre("idle", "blink"));
  EXPECT_TRUE(skeleton->skeleton()->pose.empty()) << "the setup pose";
  EXPECT_EQ(skeleton->state()->GetCurrent(0), nullptr);
  EXPECT_EQ(skeleton->state()->GetCurrent(1), entry);
  EXPECT_EQ(entry->TrackIndex(), 1);
  EXPECT_TRUE(entry->Loop);
}

TEST_F(SpineFixture, PlayingANameTheSkeletonLacksIsTheRuntimesArgumentError) {
  auto p = go->AddComponent<ui::SpineAnimationPlayer>();
  go->SetActive(true);
  try {
    p->Play(0, "dance", false);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Animation not found: dance");
  }
}

// ---- AnimatorFloatSetter ----------------------------------------------------------------

constexpr const char* kBridged = R"({
  "parameters": [{"name": "Value", "type": "float"}, {"name": "Go", "type": "trigger"}],
  "states": [{"name": "Idle", "behaviours": ["AnimatorLuaBridge"]}, {"name": "Spin", "length": 0.5}],
  "transitions": [{"from": "Idle", "to": "Spin", "conditions": [{"parameter": "Go", "mode": "trigger"}]},
                  {"from": "Spin", "to": "Idle", "exitTime": 1}]})";

TEST(AnimatorFloatSetter, BothOperationsWriteTheOneParameter) {
  engine::Player player;
  auto animator = engine::GameObject::New("Reel")->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(engine::AnimatorController::Parse(kBridged, "c"));
  auto setter = engine::GameObject::New("Slider")->AddComponent<ui::AnimatorFloatSetter>();
  setter->TargetAnimator = animator;
  setter->SetValue(0.25f);
  EXPECT_FLOAT_EQ(animator->GetFloat(ui::settings::kAnimatorFloatParameter), 0.25f);
  setter->OnValueChanged(0.75f);
  EXPECT_FLOAT_EQ(animator->GetFloat(ui::settings::kAnimatorFloatParameter), 0.75f);
  setter->TargetAnimator = nullptr;
  EXPECT_THROW(setter->SetValue(1), engine::MissingReferenceError);
}

// ---- AnimatorLuaBridge ------------------------------------------------------------------

struct BridgeFixture : reelhost::test::LuaHostFixture, ::testing::Test {
  BridgeFixture()
      : LuaHostFixture(R"lua(
          local Probe = class("BridgeProbe")
          function Probe:OnAnimatorStateEnter() note("enter " .. self.gameObject.name) end
          function Probe:OnAnimatorStateExit() note("exit " .. self.gameObject.name) end
          class("Silent")
        )lua") {
    ui::RegisterUiComponentTypes();
    engine::Application::SetTargetFrameRate(kFps);
  }
  engine::Ref<engine::Animator> Reel(const std::string& name, const char* luaClass) {
    auto go = Inactive(name);
    if (luaClass) go->AddComponent<core::LuaComponent>(luaClass);
    auto animator = go->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(engine::AnimatorController::Parse(kBridged, "bridged"));
    go->SetActive(true);
    return animator;
  }
  size_t Logged(std::string_view prefix, const std::string& name) {
    return capture.log->CountContaining(std::string(prefix) + name);
  }
};

TEST_F(BridgeFixture, CallsTheBoundTableWhenTheStateIsEnteredAndLeft) {
  auto animator = Reel("Reel1", "BridgeProbe");
  player->Step();  // Idle entered
  EXPECT_EQ(Calls(), "enter Reel1");
  animator->SetTrigger("Go");
  player->Step();
  EXPECT_EQ(Calls(), "enter Reel1,exit Reel1");
  Frames(*player, 0.5);  // Spin's exit time: back to Idle
  EXPECT_EQ(Calls(), "enter Reel1,exit Reel1,enter Reel1");
  EXPECT_EQ(Logged(ui::settings::kAnimatorBridgeEnterLog, "Reel1"), 2u);
  EXPECT_EQ(Logged(ui::settings::kAnimatorBridgeExitLog, "Reel1"), 1u);
}

TEST_F(BridgeFixture, WithoutALuaComponentOrFunctionItOnlyLogs) {
  auto bare = Reel("Bare", nullptr);
  auto silent = Reel("Quiet", "Silent");
  player->Step();
  bare->SetTrigger("Go");
  silent->SetTrigger("Go");
  player->Step();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(Logged(ui::settings::kAnimatorBridgeEnterLog, "Bare"), 1u);
  EXPECT_EQ(Logged(ui::settings::kAnimatorBridgeExitLog, "Quiet"), 1u);
  EXPECT_EQ(Errors(""), 0u);
}

// ---- TweenEffect ------------------------------------------------------------------------

struct TweenEffectFixture : ::testing::Test {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<engine::Image> image;
  engine::Ref<ui::TweenEffect> effect;

  void SetUp() override {
    engine::Application::SetTargetFrameRate(kFps);
    auto go = engine::GameObject::New("Coin");
    image = go->AddComponent<engine::Image>();
    image->color = {1, 0.5f, 0.25f, 1};
    go->transform()->SetPosition({10, 20, 0});
    go->transform()->SetLocalEulerAngles({0, 0, 30});
    effect = engine::GameObject::New("Effects")->AddComponent<ui::TweenEffect>();
    effect->TweenTarget = image;
    player.Step();  // Start saves the target
  }
  engine::Transform& T() { return *image->transform(); }
  size_t SequenceLines() { return capture.log->CountContaining(ui::settings::kTweenEffectSequenceDone); }
};

TEST_F(TweenEffectFixture, StartSavesTheTargetsPositionColourAndRotation) {
  EXPECT_EQ(effect->SavedPosition, (Vector3{10, 20, 0}));
  EXPECT_EQ(effect->SavedColor, (engine::Color{1, 0.5f, 0.25f, 1}));
  EXPECT_NEAR(effect->SavedRotation.eulerAngles().z, 30, 1e-4);
}

TEST_F(TweenEffectFixture, SingleActionsTweenAndKeepTheirTween) {
  effect->Action1();
  auto first = effect->LastTween;
  effect->Action2();
  effect->Action3();
  EXPECT_NE(effect->LastTween, first);
  Frames(player, 0.125);
  EXPECT_EQ(T().position().y, std::round(T().position().y)) << "the move snaps";
  Frames(player, 2);
  EXPECT_FLOAT_EQ(T().position().y, 100);
  EXPECT_FLOAT_EQ(T().position().x, 10);
  EXPECT_FLOAT_EQ(image->color.a, 0.1f);
  EXPECT_FLOAT_EQ(image->color.r, 1);
  EXPECT_NEAR(T().eulerAngles().z, 180, 1e-3);
  EXPECT_FALSE(effect->LastTween->IsActive());
}

TEST_F(TweenEffectFixture, TheSequenceRunsToItsEndAndLogsOnce) {
  effect->Action4();
  Frames(player, 2);
  EXPECT_FLOAT_EQ(T().position().x, 300);
  Frames(player, 3);  // back to 0, then the pause
  EXPECT_FLOAT_EQ(T().position().x, 0);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  Frames(player, 2);
  EXPECT_FLOAT_EQ(image->color.a, 0);
  EXPECT_EQ(SequenceLines(), 0u);
  Frames(player, 1);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  EXPECT_EQ(SequenceLines(), 1u);
  Frames(player, 1);
  EXPECT_EQ(SequenceLines(), 1u);
}

TEST_F(TweenEffectFixture, ResetDuringTheSequenceStopsItAndPutsTheTargetBack) {
  effect->Action4();
  Frames(player, 2.5);
  effect->Reset();
  EXPECT_EQ(T().position(), (Vector3{10, 20, 0}));
  EXPECT_EQ(image->color, (engine::Color{1, 0.5f, 0.25f, 1}));
  EXPECT_NEAR(T().eulerAngles().z, 30, 1e-4);
  Frames(player, 8);
  EXPECT_EQ(T().position(), (Vector3{10, 20, 0})) << "nothing moves it afterwards";
  EXPECT_EQ(SequenceLines(), 0u);
}

TEST_F(TweenEffectFixture, Action5ResetsWhenItsMoveCompletes) {
  effect->Action5();
  Frames(player, 1);
  EXPECT_GT(T().position().x, 10);
  EXPECT_NE(T().position().x, std::round(T().position().x)) << "no snapping";
  Frames(player, 1);
  EXPECT_EQ(T().position(), (Vector3{10, 20, 0}));
  EXPECT_EQ(engine::tween::DOTween::TotalPlayingTweens(), 0);
}

TEST_F(TweenEffectFixture, ResetEndsEveryTweenOfTheGameNotOnlyItsOwn) {
  auto other = engine::GameObject::New("Other")->transform();
  auto foreign = engine::tween::DOScale(other, Vector3{2, 2, 2}, 1);
  effect->Action2();
  Frames(player, 0.5);
  effect->Reset();
  EXPECT_FALSE(foreign->IsActive());
  Frames(player, 1);
  EXPECT_LT(other->localScale().x, 2) << "left where it was";
}

TEST_F(TweenEffectFixture, WithoutATargetActionsAreAClearError) {
  auto lonely = engine::GameObject::New("Lonely")->AddComponent<ui::TweenEffect>();
  player.Step();
  EXPECT_EQ(capture.log->CountContaining("TweenEffect: no TweenTarget to save"), 1u);
  EXPECT_THROW(lonely->Action1(), engine::MissingReferenceError);
  EXPECT_THROW(lonely->Action4(), engine::MissingReferenceError);
  lonely->Reset();  // nothing to restore; still ends the tweens
}

}  // namespace
