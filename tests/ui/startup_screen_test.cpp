#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/script/ScriptHost.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Player.h"
#include "tests/core/TempDir.h"
#include "ui/StartupScreen.h"

namespace fs = std::filesystem;

namespace {
struct ScreenFixture : ::testing::Test {
  reelhost::test::TempDir temp;
  fs::path dir;
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  void SetUp() override {
    dir = temp.path;
    fs::create_directories(dir / "Lua");
    std::ofstream(dir / "Lua/Start.lua") << R"(
      local M = {}
      function M:Run(flag) got = { self == M, flag } end
      return M
    )";
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::OSXEditor;
    c.application.dataPath = dir.string();
    c.application.persistentDataPath = (dir / "docs").string();
    player = std::make_unique<engine::Player>(c);
    host = engine::GameObject::New("host")->AddComponent<core::ScriptHost>();
    host->Init();
  }
  void TearDown() override {
    player.reset();
  }
};
}  // namespace

TEST_F(ScreenFixture, StartScriptEntryGetsTheModuleAndTrue) {
  auto screen = engine::GameObject::New("screen");
  auto splash = engine::GameObject::New("SplashImage");
  splash->transform()->SetParent(screen->transform());
  auto image = splash->AddComponent<engine::Image>();
  screen->AddComponent<ui::StartupScreen>();
  player->Step();  // Start runs the set-up
  auto r = host->RunChunk("return got[1], got[2]");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_FALSE(image->sprite);  // no cached image: the scene's sprite stays
}

TEST_F(ScreenFixture, StartScriptWithoutModuleTableIsAnError) {
  std::ofstream(dir / "Lua/Start.lua") << "return 42";
  EXPECT_THROW(ui::StartupScreen::RunStartScript(), ui::StartScriptError);
}

TEST(StartupScreen, SpriteCoversTheWholeTextureWithACentredPivot) {
  auto texture = std::make_shared<engine::Texture2D>(640, 1136);
  engine::Player player;
  auto image = engine::GameObject::New("i")->AddComponent<engine::Image>();
  ui::StartupScreen::SetSpriteFromTexture(*image, texture);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->rect(), (engine::Rect{0, 0, 640, 1136}));
  EXPECT_EQ(image->sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(image->sprite->pixelsPerUnit(), 100);
}
