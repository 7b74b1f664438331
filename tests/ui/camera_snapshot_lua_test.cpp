// The scripts' view of snapshots and screenshots: CameraSnapshot.Instance with SaveJpg,
// ShareJpg and CaptureJpg (the callback gets the JPEG bytes, or nil), names refused outside the
// data root as Lua errors, and a ScreenshotSaver added by name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/utility/DeviceServices.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/capture/CameraSnapshot.h"
#include "ui/settings/UiSettings.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

struct SnapshotScript : ::testing::Test {
  reelhost::test::TempDir dir;
  fs::path root = dir.path / "root";
  std::unique_ptr<engine::Player> player;
  std::unique_ptr<luakit::ScriptState> state;

  void SetUp() override {
    ui::RegisterUiComponentTypes();
    fs::create_directories(root);
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::IPhonePlayer;
    config.application.dataPath = dir.str();
    config.application.temporaryCachePath = root.string();
    player = std::make_unique<engine::Player>(config);
    engine::Screen::SetResolution(160, 120);
    state = std::make_unique<luakit::ScriptState>(
        luakit::ScriptStateOptions{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = ui::RegisterUiClasses});
    state->RunChunk(R"(
      cameraObject = GameObject.New("Snapshot Camera")
      cameraObject:AddComponent("Camera")
      cameraObject:AddComponent("CameraSnapshot")
    )");
  }
  luakit::ScriptValue One(const std::string& chunk) { return state->RunChunk(chunk).at(0); }
  std::string ErrorOf(const std::string& chunk) {
    try {
      state->RunChunk(chunk);
    } catch (const luakit::ScriptError& e) {
      return e.message();
    }
    return "no error";
  }
};

TEST_F(SnapshotScript, SaveJpgWritesUnderTheDataRootAndRefusesNamesOutsideIt) {
  state->RunChunk(R"(CameraSnapshot.Instance:SaveJpg("shot.jpg"))");
  engine::Texture2D saved(1, 1);
  ASSERT_TRUE(saved.LoadImage(reelhost::test::ReadText(root / "shot.jpg")));
  EXPECT_EQ(saved.width(), 160);
  EXPECT_EQ(saved.height(), 90);
  EXPECT_THAT(ErrorOf(R"(CameraSnapshot.Instance:SaveJpg("../escaped.jpg"))"),
              HasSubstr("'../escaped.jpg' is outside the data root"));
  EXPECT_FALSE(fs::exists(dir.path / "escaped.jpg"));
  EXPECT_THAT(ErrorOf(R"(CameraSnapshot.Instance:SaveJpg(nil))"), HasSubstr("SaveJpg"));
}

TEST_F(SnapshotScript, CaptureJpgHandsTheBytesToTheCallbackOrNilWhenItFails) {
  reelhost::test::CaptureScope capture;
  state->RunChunk(R"(
    calls = 0
    CameraSnapshot.Instance:CaptureJpg(function(bytes) calls = calls + 1; got = bytes end)
  )");
  const auto bytes = std::get<std::string>(One("return got"));
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(picture.LoadImage(bytes));
  EXPECT_EQ(picture.width(), 160);
  auto r = state->RunChunk(R"(
    Object.DestroyImmediate(cameraObject:GetComponent("Camera"))
    CameraSnapshot.Instance:CaptureJpg(function(bytes) calls = calls + 1; got = bytes end)
    return calls, got == nil
  )");
  EXPECT_DOUBLE_EQ(std::get<double>(r.at(0)), 2);
  EXPECT_TRUE(std::get<bool>(r.at(1)));
  EXPECT_EQ(capture.log->CountContaining(ui::settings::kNoSnapshotCamera), 1u);
  // The other calls raise it.
  EXPECT_THAT(ErrorOf(R"(CameraSnapshot.Instance:SaveJpg("shot.jpg"))"), HasSubstr(ui::settings::kNoSnapshotCamera));
}

TEST_F(SnapshotScript, ShareJpgTakesATextAndAnUnusedSecondOne) {
  auto device = std::make_shared<reelhost::test::FakeDeviceServices>();
  core::HostHooks::deviceServices.Install(device);
  state->RunChunk(R"(
    CameraSnapshot.Instance:ShareJpg("Look")
    CameraSnapshot.Instance:ShareJpg("Look again", "unused")
  )");
  core::HostHooks::deviceServices.Install(nullptr);
  ASSERT_EQ(device->calls.size(), 2u);
  EXPECT_EQ(device->calls[1].rfind("share Look again||/9j/", 0), 0u);
}

TEST_F(SnapshotScript, AScreenshotSaverAddedByNameSavesTheScreen) {
  state->RunChunk(R"(GameObject.New("Saver"):AddComponent("ScreenshotSaver"):Capture())");
  player->Step();
  engine::Texture2D png(1, 1);
  ASSERT_TRUE(png.LoadImage(reelhost::test::ReadText(root / std::string(ui::settings::kScreenshotFileName))));
  EXPECT_EQ(png.width(), 160);
  EXPECT_EQ(png.height(), 120);
}

}  // namespace
