// The executable fills the core's loading-panel hook with the presentation's LoadingPanel, so
// GameUtility's switches reach a panel that a script or a prefab adds.
#include <gtest/gtest.h>

#include "app/HostApp.h"
#include "core/script/ScriptHost.h"
#include "core/utility/HostHooks.h"
#include "engine/Player.h"
#include "ui/screens/LoadingPanel.h"

TEST(LoadingPanelHook, GameUtilitySwitchesReachThePanelOnceOneWakes) {
  app::InstallSubsystems();
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::IPhonePlayer;
  config.application.temporaryCachePath = "/tmp";
  engine::Player player(config);
  auto host = engine::GameObject::New("managers")->AddComponent<core::ScriptHost>();
  host->Init();
  EXPECT_EQ(core::HostHooks::loadingPanel.Call(), nullptr);
  auto r = host->RunChunk(R"(
    GameUtility.ShowLoading(false)  -- no panel yet: nothing
    local go = GameObject.New("Loading")
    go:AddComponent("LoadingPanel")
    GameUtility.ShowLoading(false)
    local hidden = not go.activeSelf
    GameUtility.SetLoadingState(true)
    return hidden, go.activeSelf
  )");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_EQ(core::HostHooks::loadingPanel.Call(), ui::LoadingPanel::Instance().get());
}
