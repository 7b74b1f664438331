// ScreenshotSaver: the screen at the end of the frame as a PNG under the data root, its log
// line, two captures in one frame, the message by name, and a root that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/files/GameUtility.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "ui/UiTypes.h"
#include "ui/capture/ScreenshotSaver.h"
#include "ui/settings/UiSettings.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterUiComponentTypes();
    fs::create_directories(dir.path / "root");
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::IPhonePlayer;
    config.application.dataPath = dir.str();
    config.application.temporaryCachePath = dir / "root";
    player = std::make_unique<engine::Player>(config);
    engine::Screen::SetResolution(64, 48);
    // An overlay canvas with a green square in the lower left quarter.
    auto canvas = engine::GameObject::New("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto square = engine::GameObject::New("Square");
    auto rt = square->AddComponent<engine::RectTransform>();
    rt->SetParent(canvas->transform());
    rt->SetAnchoredPosition({-16, -12});
    rt->SetSizeDelta({32, 24});
    square->AddComponent<engine::CanvasRenderer>();
    square->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    saver = engine::GameObject::New("Saver")->AddComponent<ui::ScreenshotSaver>();
  }
  fs::path File() const { return dir.path / "root" / std::string(ui::settings::kScreenshotFileName); }
  size_t SavedLines() const { return capture.log->CountContaining(ui::settings::kScreenshotSavedLine); }

  reelhost::test::TempDir dir;
  reelhost::test::CaptureScope capture;
  std::unique_ptr<engine::Player> player;
  engine::Ref<ui::ScreenshotSaver> saver;
};

TEST_F(ScreenshotSaverTest, CaptureWritesTheScreenAsPngUnderTheDataRootAtTheEndOfTheFrame) {
  saver->Capture();
  EXPECT_FALSE(fs::exists(File()));  // nothing before the frame has drawn
  player->Step();
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(File().parent_path(), fs::path(core::GameUtility::DataRoot()));
  engine::Texture2D png(1, 1);
  ASSERT_TRUE(png.LoadImage(reelhost::test::ReadText(File())));
  EXPECT_EQ(png.width(), 64);
  EXPECT_EQ(png.height(), 48);
  EXPECT_EQ(png.GetPixels32(), engine::ScreenCapture::CaptureScreenshotAsTexture()->GetPixels32());
  EXPECT_EQ(png.GetPixel(8, 40), (engine::Color32{0, 255, 0, 255}));  // lower left, rows from the top
  EXPECT_EQ(png.GetPixel(56, 8), (engine::Color32{0, 0, 0, 255}));
  EXPECT_EQ(capture.log->CountContaining(std::string(ui::settings::kScreenshotSavedLine) + File().string()), 1u);
}

TEST_F(ScreenshotSaverTest, TwoCapturesInOneFrameWriteTheSameFileTwiceAndTheMessageStartsOne) {
  reelhost::test::WriteText(File(), "an older screenshot");
  saver->Capture();
  saver->Capture();
  player->Step();
  EXPECT_EQ(SavedLines(), 2u);
  EXPECT_EQ(reelhost::test::ReadText(File()).substr(1, 3), "PNG");
  saver->gameObject()->SendMessage("Capture");
  player->Step();
  EXPECT_EQ(SavedLines(), 3u);
}

TEST_F(ScreenshotSaverTest, ADataRootThatCannotBeWrittenEndsTheCaptureWithAnError) {
  fs::remove_all(dir.path / "root");
  saver->Capture();
  player->Step();
  EXPECT_EQ(SavedLines(), 0u);
  ASSERT_EQ(capture.log->Exceptions().size(), 1u);
  EXPECT_NE(capture.log->Exceptions()[0].find(File().string()), std::string::npos) << capture.log->Exceptions()[0];
}

}  // namespace
