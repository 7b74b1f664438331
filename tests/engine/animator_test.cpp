// The Animator on game time: transitions as a table (float, int and bool conditions, triggers
// used up by the transition that tests them, exit times, any-state transitions, Play), the
// state-machine behaviours' callbacks in order (from the controller and from code), the
// controller format's errors, and a controller given to a prefab's Animator from the resources.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/assets/Resources.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorStateInfo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr int kFps = 8;  // 0.125 s frames

constexpr const char* kReel = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Count", "type": "int", "default": 1},
                 {"name": "Open", "type": "bool"}, {"name": "Win", "type": "trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Spin", "length": 0.5}, {"name": "Idle", "length": 1, "loop": true, "behaviours": ["Recorder"]},
             {"name": "Stop", "length": 1, "behaviours": ["Recorder"]}, {"name": "Win", "length": 2}],
  "transitions": [
    {"from": "Idle", "to": "Spin", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
    {"from": "Spin", "to": "Stop", "exitTime": 1},
    {"from": "Idle", "to": "Stop", "conditions": [{"parameter": "Open", "mode": "true"},
                                                  {"parameter": "Count", "mode": "less", "threshold": 0}]},
    {"from": "Stop", "to": "Idle", "conditions": [{"parameter": "Open", "mode": "false"}]},
    {"from": "*", "to": "Win", "conditions": [{"parameter": "Win", "mode": "trigger"}]},
    {"from": "Win", "to": "Idle", "exitTime": 0.5, "conditions": [{"parameter": "Count", "mode": "equals", "threshold": 3}]}
  ]})";

std::vector<std::string>* gCalls = nullptr;  // what the recorders saw, in order

struct Recorder : engine::StateMachineBehaviour {
  std::string tag = "R";
  void OnStateEnter(Animator&, const AnimatorStateInfo& s, int layer) override {
    gCalls->push_back(tag + " enter " + s.name + " " + std::to_string(layer));
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override {
    gCalls->push_back(tag + " update " + s.name + " " + std::to_string(s.normalizedTime));
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { gCalls->push_back(tag + " exit " + s.name); }
};

struct AnimatorFixture : ::testing::Test {
  reelhost::test::CaptureScope capture;
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>();
  std::vector<std::string> calls;
  engine::Ref<Animator> animator;

  void SetUp() override {
    gCalls = &calls;
    engine::StateMachineBehaviourRegistry::Instance().Register<Recorder>("Recorder");
    engine::Application::SetTargetFrameRate(kFps);
    animator = engine::GameObject::New("Reel")->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(AnimatorController::Parse(kReel, "reel"));
  }
  void TearDown() override { gCalls = nullptr; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player->Step();
  }
  std::string State() { return animator->GetCurrentAnimatorStateInfo(0).name; }
};

// ---- transitions ------------------------------------------------------------------------

struct TransitionCase {
  const char* name;
  std::function<void(Animator&)> before;  // before the first frame
  int frames;
  const char* state;
};

class AnimatorTransitions : public AnimatorFixture, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AnimatorTransitions, EndInTheExpectedState) {
  const auto& c = GetParam();
  if (c.before) c.before(*animator);
  Frames(c.frames);
  EXPECT_EQ(State(), c.state) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorTransitions,
    ::testing::Values(
        TransitionCase{"the default state before any frame", nullptr, 0, "Idle"},
        TransitionCase{"nothing holds", nullptr, 20, "Idle"},
        TransitionCase{"a float above its threshold", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, 2, "Spin"},
        TransitionCase{"a float at its threshold is not above", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, 5,
                       "Idle"},
        TransitionCase{"exit time not yet reached", [](Animator& a) { a.SetFloat("Speed", 1); }, 5, "Spin"},
        TransitionCase{"exit time reached (0.5 s of Spin)", [](Animator& a) { a.SetFloat("Speed", 1); }, 6, "Stop"},
        TransitionCase{"every condition must hold",
                       [](Animator& a) { a.SetBool("Open", true); }, 3, "Idle"},
        TransitionCase{"a bool and an int below",
                       [](Animator& a) {
                         a.SetBool("Open", true);
                         a.SetInteger("Count", -1);
                       },
                       2, "Stop"},
        TransitionCase{"a trigger from any state", [](Animator& a) { a.SetTrigger("Win"); }, 2, "Win"},
        TransitionCase{"a trigger reset before it is used",
                       [](Animator& a) {
                         a.SetTrigger("Win");
                         a.ResetTrigger("Win");
                       },
                       3, "Idle"},
        TransitionCase{"Play goes there at the next update", [](Animator& a) { a.Play("Stop"); }, 1, "Stop"},
        TransitionCase{"an unknown state for Play changes nothing", [](Animator& a) { a.Play("Nope"); }, 2, "Idle"},
        TransitionCase{"an unknown parameter changes nothing", [](Animator& a) { a.SetFloat("Nope", 9); }, 3, "Idle"},
        TransitionCase{"a disabled animator stays",
                       [](Animator& a) {
                         a.SetFloat("Speed", 1);
                         a.SetEnabled(false);
                       },
                       4, "Idle"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(AnimatorFixture, ATriggerIsUsedUpByTheTransitionThatTestsIt) {
  animator->SetTrigger("Win");
  Frames(2);
  ASSERT_EQ(State(), "Win");
  animator->SetInteger("Count", 3);
  Frames(7);  // 0.875 s of Win's 2 s: before the exit time of 0.5
  EXPECT_EQ(State(), "Win");
  Frames(1);
  EXPECT_EQ(State(), "Idle");
  Frames(3);
  EXPECT_EQ(State(), "Idle") << "the trigger did not stay set";
}

TEST_F(AnimatorFixture, StateInfoGivesNormalizedTimeAndLength) {
  Frames(5);  // entered Idle in frame 1, then four frames of 0.125 s
  auto info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_TRUE(info.IsName("Base Layer.Idle"));
  EXPECT_FALSE(info.IsName("Idl"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(info.length, 1);
  EXPECT_TRUE(info.loop);
  Frames(8);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f) << "loops count on";
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, "");
  EXPECT_EQ(capture.log->CountContaining("invalid layer index 1"), 1u);
}

TEST_F(AnimatorFixture, ParametersStartAtTheirDefaultsAndWarnOnAWrongName) {
  EXPECT_EQ(animator->GetInteger("Count"), 1);
  EXPECT_FALSE(animator->GetBool("Open"));
  animator->SetFloat("Speed", 0.25f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
  animator->SetBool("Speed", true);  // of another type
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
  EXPECT_EQ(capture.log->CountContaining("parameter 'Speed' is of another type"), 1u);
  animator->SetFloat("Nope", 1);
  EXPECT_EQ(capture.log->CountContaining("parameter 'Nope' does not exist"), 1u);
}

TEST_F(AnimatorFixture, ANewControllerStartsOver) {
  animator->SetFloat("Speed", 1);
  Frames(2);
  ASSERT_EQ(State(), "Spin");
  animator->SetRuntimeAnimatorController(AnimatorController::Parse(kReel, "again"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
  Frames(1);
  EXPECT_EQ(State(), "Idle");
}

// ---- state-machine behaviours -----------------------------------------------------------

TEST_F(AnimatorFixture, BehavioursHearEnterUpdateAndExitInOrder) {
  auto extra = std::make_shared<Recorder>();
  extra->tag = "X";
  ASSERT_TRUE(animator->AddStateBehaviour("Idle", extra));
  EXPECT_FALSE(animator->AddStateBehaviour("Nope", extra));
  Frames(2);
  animator->SetBool("Open", true);
  animator->SetInteger("Count", -1);
  Frames(2);
  EXPECT_THAT(calls, ElementsAre("R enter Idle 0", "X enter Idle 0", "R update Idle 0.125000",
                                 "X update Idle 0.125000", "R exit Idle", "X exit Idle", "R enter Stop 0",
                                 "R update Stop 0.125000"));
  EXPECT_EQ(animator->GetBehaviour<Recorder>()->tag, "R");
}

TEST_F(AnimatorFixture, EachAnimatorHasItsOwnBehaviours) {
  auto other = engine::GameObject::New("Other")->AddComponent<Animator>();
  other->SetRuntimeAnimatorController(animator->runtimeAnimatorController());
  EXPECT_NE(other->GetBehaviour<Recorder>(), animator->GetBehaviour<Recorder>());
}

struct Thrower : engine::StateMachineBehaviour {
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { throw std::runtime_error("enter failed"); }
};

TEST_F(AnimatorFixture, ABehaviourThatThrowsIsLoggedAndTheOthersRun) {
  auto c = AnimatorController::Parse(R"({"states": [{"name": "A", "behaviours": ["Thrower", "Recorder", "Missing"]}]})", "c");
  engine::StateMachineBehaviourRegistry::Instance().Register<Thrower>("Thrower");
  animator->SetRuntimeAnimatorController(c);
  EXPECT_EQ(capture.log->CountContaining("state 'A': no state-machine behaviour type 'Missing'"), 1u);
  Frames(1);
  EXPECT_THAT(calls, ElementsAre("R enter A 0"));
  EXPECT_THAT(capture.log->Exceptions(), ElementsAre("enter failed"));
}

struct Destroyer : engine::StateMachineBehaviour {
  void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override {
    engine::Object::DestroyImmediate(a.gameObject().get());
  }
};

TEST_F(AnimatorFixture, ABehaviourMayDestroyItsAnimatorsObject) {
  animator->AddStateBehaviour("Idle", std::make_shared<Destroyer>());
  Frames(1);
  animator->SetFloat("Speed", 1);
  Frames(2);
  EXPECT_FALSE(animator);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "R exit Idle"), 1);
}

// ---- the format and assets --------------------------------------------------------------

TEST(AnimatorControllerFormat, RefusesWhatItCannotRun) {
  const char* bad[] = {
      "not json",
      "[]",
      R"({"states": []})",
      R"({"states": [{"name": "A"}, {"name": "A"}]})",
      R"({"states": [{"name": "*"}]})",
      R"({"states": [{"name": "A", "length": -1}]})",
      R"({"states": [{"name": "A"}], "defaultState": "B"})",
      R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})",
      R"({"parameters": [{"name": "p", "type": "bool"}], "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p", "mode": "greater"}]}]})",
      R"({"parameters": [{"name": "p", "type": "float"}], "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p", "mode": "trigger"}]}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "q", "mode": "true"}]}]})",
  };
  for (const char* text : bad) EXPECT_THROW(AnimatorController::Parse(text, "bad"), engine::AnimatorControllerFormatError) << text;
}

TEST(AnimatorAssets, APrefabsAnimatorGetsItsControllerFromTheResources) {
  reelhost::test::TempDir dir;
  engine::Player player;
  player.application().dataPath = dir.path.string();
  std::filesystem::create_directories(dir.path / "Resources" / "Anim");
  std::ofstream(dir.path / "Resources" / "Anim" / "Reel.controller") << kReel;
  std::ofstream(dir.path / "Resources" / "Anim" / "Broken.controller") << "{";
  auto prefab = engine::Prefab::Parse(R"({"name": "Reel", "components": [{"type": "Animator", "fields": {
      "runtimeAnimatorController": {"asset": "Anim/Reel.controller"}, "speed": 2}}]})", "reel");
  auto go = engine::Instantiate(prefab);
  auto animator = go->GetComponent<Animator>();
  ASSERT_TRUE(animator);
  ASSERT_TRUE(animator->runtimeAnimatorController());
  EXPECT_EQ(animator->runtimeAnimatorController()->name(), "Reel");
  EXPECT_FLOAT_EQ(animator->speed, 2);
  EXPECT_TRUE(animator->HasState("Spin"));
  auto copy = engine::Instantiate(go);
  EXPECT_EQ(copy->GetComponent<Animator>()->runtimeAnimatorController(), animator->runtimeAnimatorController());

  reelhost::test::CaptureScope capture;
  EXPECT_EQ(engine::Resources::Load("Anim/Broken"), nullptr);
  EXPECT_EQ(capture.log->CountContaining("AnimatorController 'Broken.controller': not JSON"), 1u);
}

TEST(AnimatorAssets, ControllersAndSkeletonDataLoadFromBundles) {
  reelhost::test::TempDir dir;
  engine::Player player;
  const std::string path = dir / "anim.bundle";
  engine::WriteAssetBundle(path, {{"anim/reel.controller", "TextAsset", kReel},
                                  {"anim/hero.skeleton", "TextAsset", R"({"animations": [{"name": "idle", "duration": 1}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  auto controller = bundle->LoadAsset<AnimatorController>("anim/reel.controller");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->states().size(), 4u);
  auto skeleton = bundle->LoadAsset<engine::spine::SkeletonDataAsset>("anim/hero.skeleton");
  ASSERT_TRUE(skeleton);
  EXPECT_NE(skeleton->FindAnimation("idle"), nullptr);
  bundle->Unload(true);
}

}  // namespace
