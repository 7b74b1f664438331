#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/script/ScriptHost.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Player.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"
#include "ui/UiTypes.h"
#include "ui/screens/StartupScreen.h"

namespace fs = std::filesystem;

namespace {
struct ScreenFixture : ::testing::Test {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir temp;
  fs::path dir;
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  void SetUp() override {
    ui::RegisterUiComponentTypes();  // scripts add the screen by name
    dir = temp.path;
    fs::create_directories(dir / "Lua");
    std::ofstream(dir / "Lua/Start.lua") << R"(
      local M = {}
      function M:Run(flag) got = { self == M, flag } runs = (runs or 0) + 1 end
      return M
    )";
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::OSXEditor;
    c.application.dataPath = dir.string();
    c.application.persistentDataPath = (dir / "docs").string();
    player = std::make_unique<engine::Player>(c);
    host = engine::GameObject::New("host")->AddComponent<core::ScriptHost>();
    engine::Object::DontDestroyOnLoad(host->gameObject().get());
    host->Init();
    core::AppBootstrap::ResetStartupFailure();
    // Scene 1 is the start-up screen with its splash child, as the start-up sequence loads it.
    player->scenes().Register("Boot", [] {});
    player->scenes().Register("Startup", [this] {
      auto screen = engine::GameObject::New("screen");
      auto splash = engine::GameObject::New("SplashImage");
      splash->transform()->SetParent(screen->transform());
      image = splash->AddComponent<engine::Image>();
      screen->AddComponent<ui::StartupScreen>();
    });
  }
  // What the start-up sequence does once the managers are in place.
  void LoadStartupScene() {
    core::AppBootstrap::LoadStartupScene();
    player->Step();  // the scene is built and its screen starts
  }
  int Runs() { return static_cast<int>(std::get<double>(host->RunChunk("return runs or 0").at(0))); }
  engine::Ref<engine::Image> image;
  void TearDown() override {
    player.reset();
  }
};
}  // namespace

TEST_F(ScreenFixture, StartScriptEntryGetsTheModuleAndTrue) {
  LoadStartupScene();
  ASSERT_TRUE(image);
  auto r = host->RunChunk("return got[1], got[2]");
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  EXPECT_FALSE(image->sprite);  // no cached image: the scene's sprite stays
}

// Only the screen of scene 1, as the start-up sequence loads it, runs start-up; one a script adds
// later, or one added without the sequence, only logs a line, even when the start script would
// now fail.
TEST_F(ScreenFixture, AScreenAddedAtRunTimeOnlyLogsALine) {
  const std::string line = "StartupScreen: start-up has run";
  host->RunChunk("early = GameObject.New('early'):AddComponent('StartupScreen')");
  player->Step();
  EXPECT_EQ(Runs(), 0) << "no start-up sequence loaded it";
  EXPECT_EQ(capture.log->CountContaining(line), 1u);
  LoadStartupScene();
  EXPECT_EQ(Runs(), 1);
  std::ofstream(dir / "Lua/Start.lua") << "error('start-up again')";
  host->RunChunk("late = GameObject.New('late'):AddComponent('StartupScreen')");
  player->Step();
  player->Step();
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(capture.log->CountContaining(line), 2u);
  EXPECT_EQ(core::AppBootstrap::StartupFailure(), "");
  EXPECT_TRUE(capture.log->Exceptions().empty());
  player->scenes().RequestLoad(1);  // scene 1 again, not from the start-up sequence
  player->Step();
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(capture.log->CountContaining(line), 3u);
  EXPECT_EQ(core::AppBootstrap::StartupFailure(), "");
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
