// The loading panel across the scene list: kept by listed scenes, destroyed by any other,
// one instance (a second panel destroys its own root), and GameUtility's two switches reaching
// it through the host's hook, from C++ and from scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/utility/DeviceUtility.h"
#include "core/CoreLuaClasses.h"
#include "core/utility/HostHooks.h"
#include "tests/support/LuaHostFixture.h"
#include "engine/anim/Animator.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/screens/LoadingPanel.h"
#include "ui/settings/UiSettings.h"

namespace {

using reelhost::test::LuaHostFixture;
using ui::LoadingPanel;

// The panel's animator: Idle, then In on the trigger FadeIn, Spinning from any state on Spin.
constexpr const char* kController = R"({
  "parameters": [{"name": "FadeIn", "type": "trigger"}, {"name": "Spin", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "In"}, {"name": "Spinning"}],
  "transitions": [{"from": "Idle", "to": "In", "conditions": [{"parameter": "FadeIn", "mode": "trigger"}]},
                  {"from": "*", "to": "Spinning", "conditions": [{"parameter": "Spin", "mode": "trigger"}]}]
})";

struct PanelScenes : ::testing::Test {
  std::unique_ptr<LuaHostFixture> f;
  int panelsBuilt = 0;

  void SetUp() override {
    ui::RegisterUiComponentTypes();
    core::HostHooks::subsystemClasses.Install(ui::RegisterUiClasses);
    f = std::make_unique<LuaHostFixture>();
    engine::Object::DontDestroyOnLoad(f->host->gameObject().get());
    // As the executable fills it.
    core::HostHooks::loadingPanel.Install([]() -> core::LoadingPanelControl* { return LoadingPanel::Instance().get(); });
    auto& scenes = f->player->scenes();
    scenes.Register("Boot", [this] { BuildPanel("Panel"); });
    scenes.Register("Startup", [] {});
    scenes.Register("Lobby", [this] { BuildPanel("SecondPanel"); });
    scenes.Register("Reels", [] {});  // not in the panel's list
    scenes.Register("lobby", [] {});  // names match exactly
  }
  void TearDown() override {
    core::HostHooks::loadingPanel.Reset();
    f.reset();
    core::HostHooks::subsystemClasses.Reset();
  }

  // A root with a child holding the panel, as a prefab lays it out.
  void BuildPanel(const std::string& name) {
    ++panelsBuilt;
    auto root = f->Inactive(name);
    auto holder = engine::GameObject::New(name + "Holder");
    holder->transform()->SetParent(root->transform());
    auto panel = holder->AddComponent<LoadingPanel>();
    panel->Root = root;
    auto animator = holder->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(engine::AnimatorController::Parse(kController, "Loading"));
    panel->Animator = animator;
    root->SetActive(true);
  }
  void Load(const std::string& scene) {
    engine::SceneManager::LoadScene(scene);
    f->player->Step();
  }
  static engine::Ref<engine::GameObject> PanelRoot() { return LoadingPanel::Instance()->Root; }
  // The animator's state after a frame (the trigger is taken in the animator's update).
  std::string AnimatorState() {
    f->player->Step();
    return LoadingPanel::Instance()->Animator->GetCurrentAnimatorStateInfo(0).name;
  }
};

TEST_F(PanelScenes, ListedScenesKeepThePanelAndAnyOtherDestroysItAndClearsTheInstance) {
  EXPECT_EQ(LoadingPanel::Instance(), nullptr);
  Load("Boot");
  auto panel = LoadingPanel::Instance();
  ASSERT_TRUE(panel);
  auto root = PanelRoot();
  EXPECT_EQ(root->name(), "Panel");
  EXPECT_EQ(panel->SceneNames().size(), std::size(ui::settings::kLoadingSceneNames));
  Load("Startup");
  EXPECT_EQ(LoadingPanel::Instance(), panel);
  EXPECT_TRUE(root);

  core::DeviceUtility::ShowLoading(false);
  EXPECT_FALSE(root->activeSelf());
  core::DeviceUtility::ShowLoading(true);
  EXPECT_TRUE(root->activeSelf());

  Load("lobby");  // not listed: only "Lobby" is
  EXPECT_EQ(LoadingPanel::Instance(), nullptr);
  f->player->Step();
  EXPECT_FALSE(root);
  EXPECT_FALSE(panel);
  // Without a panel the switches do nothing.
  core::DeviceUtility::ShowLoading(true);
  core::DeviceUtility::SetLoadingState(false, "Hide");
  EXPECT_EQ(f->Errors(""), 0u);
}

TEST_F(PanelScenes, ASecondPanelLogsAnErrorAndDestroysItsOwnRootTheFirstStays) {
  Load("Boot");
  auto first = LoadingPanel::Instance();
  Load("Lobby");
  f->player->Step();
  EXPECT_EQ(panelsBuilt, 2);
  EXPECT_EQ(f->Errors(ui::settings::kLoadingPanelDuplicate), 1u);
  EXPECT_EQ(LoadingPanel::Instance(), first);
  EXPECT_TRUE(engine::Player::Instance().FindGameObject("Panel"));
  EXPECT_FALSE(engine::Player::Instance().FindGameObject("SecondPanel"));
  EXPECT_FALSE(engine::Player::Instance().FindGameObject("SecondPanelHolder"));
}

TEST_F(PanelScenes, APanelDestroyedOutsideTheListIsReplacedByTheNextAndHearsNoMoreLoads) {
  Load("Boot");
  auto first = LoadingPanel::Instance();
  engine::Object::Destroy(PanelRoot().get());
  f->player->Step();
  EXPECT_FALSE(first);
  EXPECT_EQ(LoadingPanel::Instance(), nullptr);
  // The next panel becomes the instance; listed loads keep it, whatever the first panel heard.
  Load("Lobby");
  auto second = LoadingPanel::Instance();
  ASSERT_TRUE(second);
  EXPECT_EQ(f->Errors(ui::settings::kLoadingPanelDuplicate), 0u);
  Load("Startup");
  EXPECT_EQ(LoadingPanel::Instance(), second);
  Load("Reels");
  f->player->Step();
  EXPECT_EQ(LoadingPanel::Instance(), nullptr);
  EXPECT_FALSE(second);
  // A panel made later, outside any scene build, is the new instance.
  BuildPanel("Late");
  EXPECT_EQ(PanelRoot()->name(), "Late");
}

TEST_F(PanelScenes, SetStateChangesVisibilityAndTriggersTheAnimatorOnlyWithATrigger) {
  Load("Boot");
  auto root = PanelRoot();
  core::DeviceUtility::SetLoadingState(false, "");  // no trigger: visibility only
  EXPECT_FALSE(root->activeSelf());
  core::DeviceUtility::SetLoadingState(true, "");
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(AnimatorState(), "Idle");
  core::DeviceUtility::SetLoadingState(true, "FadeIn");
  EXPECT_EQ(AnimatorState(), "In");
  // Without an animator the trigger goes nowhere and visibility still changes.
  LoadingPanel::Instance()->Animator = nullptr;
  core::DeviceUtility::SetLoadingState(false, "Spin");
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(f->capture.log->Lines().size(), 0u);
}

TEST_F(PanelScenes, ScriptsReachThePanelAndItsSwitchesWithOrWithoutATrigger) {
  EXPECT_EQ(f->Eval("LoadingPanel.Instance"), "nil");
  Load("Boot");
  auto r = f->host->RunChunk(R"(
    local panel = LoadingPanel.Instance
    GameUtility.SetLoadingState(false)
    local hidden = not panel.Root.activeSelf
    GameUtility.ShowLoading(true)
    local shown = panel.Root.activeSelf
    panel:SetVisible(false)
    local names = panel:GetSceneNames()
    return hidden, shown, panel.Root.activeSelf, panel.Enabled, names[1], #names
  )");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_EQ(std::get<bool>(r.at(2)), false);
  EXPECT_EQ(std::get<bool>(r.at(3)), true);
  EXPECT_EQ(std::get<std::string>(r.at(4)), "Boot");
  EXPECT_EQ(std::get<double>(r.at(5)), 5.0);
  f->host->RunChunk("LoadingPanel.Instance:SetState(true, 'Spin')");
  EXPECT_EQ(AnimatorState(), "Spinning");
}

TEST_F(PanelScenes, APanelAddedByNameWithoutARootKeepsItsOwnObject) {
  auto r = f->host->RunChunk(R"(
    local go = GameObject.New("ByName")
    local panel = go:AddComponent("LoadingPanel")
    return panel.Root == go, LoadingPanel.Instance == panel
  )");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
}

}  // namespace
