// CameraSnapshot: the cut-out arithmetic as a table, and real snapshots of a camera that sees a
// canvas: the JPEG's size and colours, the reference size a UI scaler gives, the camera's
// target and the active render texture put back after success and failure, the callback on both
// paths, files under the data root and the share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/files/DataRootFiles.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "ui/UiTypes.h"
#include "ui/capture/CameraSnapshot.h"
#include "ui/settings/UiSettings.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;
using engine::Ref;
using ui::CameraSnapshot;
using ui::SnapshotRect;

namespace {

// ---- the cut-out ----

struct CutOutCase {
  const char* name;
  float refW, refH;
  int screenW, screenH;
  SnapshotRect expected;
};

class CameraSnapshotCutOut : public ::testing::TestWithParam<CutOutCase> {};

TEST_P(CameraSnapshotCutOut, IsTheLargestCentredAreaOfTheReferenceRatio) {
  const auto& c = GetParam();
  EXPECT_EQ(CameraSnapshot::CutOut({c.refW, c.refH}, c.screenW, c.screenH), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, CameraSnapshotCutOut,
    ::testing::Values(
        CutOutCase{"WideScreenDefault", 1280, 720, 2436, 1125, {218, 0, 2000, 1125}},
        CutOutCase{"FourByThreeDefault", 1280, 720, 1024, 768, {0, 96, 1024, 576}},
        CutOutCase{"ScalerOfTheSameRatio", 1920, 1080, 2436, 1125, {218, 0, 2000, 1125}},
        CutOutCase{"TallScaler", 1080, 1920, 2436, 1125, {901, 0, 632, 1125}},
        CutOutCase{"ExactRatioTakesTheWholeScreen", 1280, 720, 1280, 720, {0, 0, 1280, 720}},
        CutOutCase{"DefaultScreenLosesAPixelToTruncation", 1280, 720, 1334, 750, {0, 0, 1333, 750}},
        // 1080 / (640 / 1136) is 1917 exactly, but 1916.9999 in single precision as the engine
        // computes it: double arithmetic would give 1917.
        CutOutCase{"SinglePrecisionTruncatesBelowTheExactValue", 1136, 640, 1920, 1080, {1, 0, 1916, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- snapshots of a rendered camera ----

constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kBlue{0.1f, 0.2f, 0.9f, 1};

bool Near(Color32 got, Color32 want, int tolerance = 24) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

class CameraSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterUiComponentTypes();
    fs::create_directories(dir.path / "root");
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::IPhonePlayer;  // the data root is the cache folder
    config.application.dataPath = dir.str();
    config.application.temporaryCachePath = dir / "root";
    player = std::make_unique<engine::Player>(config);
    engine::Screen::SetResolution(160, 120);
    auto go = engine::GameObject::New("Snapshot Camera");
    camera = go->AddComponent<engine::Camera>();
    camera->backgroundColor = kBlue;
    snapshot = go->AddComponent<CameraSnapshot>();
  }

  // A camera canvas with a red panel of `w` x `h` pixels in its middle.
  void AddRedPanel(float w, float h) {
    auto canvasGo = engine::GameObject::New("Canvas");
    canvasGo->AddComponent<engine::RectTransform>();
    auto canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    auto panel = engine::GameObject::New("Panel");
    auto rt = panel->AddComponent<engine::RectTransform>();
    rt->SetParent(canvasGo->transform());
    rt->SetSizeDelta({w, h});
    panel->AddComponent<engine::CanvasRenderer>();
    panel->AddComponent<engine::Image>()->color = kRed;
  }

  static std::shared_ptr<engine::Texture2D> Decode(const std::string& bytes) {
    auto t = std::make_shared<engine::Texture2D>(1, 1);
    EXPECT_TRUE(t->LoadImage(bytes));
    return t;
  }

  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  Ref<engine::Camera> camera;
  Ref<CameraSnapshot> snapshot;
};

TEST_F(CameraSnapshotTest, AwakeTakesTheCameraAndBecomesTheInstance) {
  EXPECT_EQ(snapshot->SnapshotCamera, camera);
  EXPECT_EQ(CameraSnapshot::Instance(), snapshot);
  EXPECT_EQ(snapshot->ReferenceSize, (engine::Vector2{1280, 720}));
  auto later = engine::GameObject::New("Second")->AddComponent<CameraSnapshot>();
  EXPECT_EQ(CameraSnapshot::Instance(), later);
  EXPECT_FALSE(later->SnapshotCamera);
}

TEST_F(CameraSnapshotTest, RenderedCameraEncodesTheCentredCutOutAsJpeg) {
  // 160 x 120 at 16:9 is 160 x 90 from y = 15: exactly the red panel, none of the blue around it.
  AddRedPanel(160, 90);
  const std::string jpg = snapshot->RenderJpg();
  ASSERT_GE(jpg.size(), 3u);
  EXPECT_EQ(jpg.substr(0, 3), "\xFF\xD8\xFF");
  auto picture = Decode(jpg);
  ASSERT_EQ(picture->width(), 160);
  ASSERT_EQ(picture->height(), 90);
  const Color32 red = engine::ToColor32(kRed);
  for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 89}, {159, 89}, {80, 45}, {80, 1}, {80, 88}})
    EXPECT_TRUE(Near(picture->GetPixel(x, y), red)) << "at " << x << "," << y;
  // The camera draws to the screen again, and nothing is left active.
  EXPECT_EQ(camera->targetTexture, nullptr);
  EXPECT_FALSE(engine::RenderTexture::active());
}

TEST_F(CameraSnapshotTest, ACanvasScalerBelowTheCameraGivesTheReferenceSizeForGood) {
  AddRedPanel(160, 120);
  auto child = engine::GameObject::New("UI");
  child->transform()->SetParent(camera->gameObject()->transform());
  auto scaler = child->AddComponent<engine::CanvasScaler>();
  scaler->referenceResolution = {1080, 1920};
  auto tall = Decode(snapshot->RenderJpg());
  EXPECT_EQ(tall->width(), 67);  // 120 / (1920 / 1080) = 67.5
  EXPECT_EQ(tall->height(), 120);
  EXPECT_TRUE(Near(tall->GetPixel(33, 60), engine::ToColor32(kRed)));
  engine::Object::DestroyImmediate(scaler.get());
  EXPECT_EQ(snapshot->ReferenceSize, (engine::Vector2{1080, 1920}));
  EXPECT_EQ(Decode(snapshot->RenderJpg())->width(), 67);
}

TEST_F(CameraSnapshotTest, TargetAndActiveTexturesArePutBackAfterSuccessAndAfterAnError) {
  auto own = std::make_shared<engine::RenderTexture>(40, 30);
  auto other = std::make_shared<engine::RenderTexture>(8, 8);
  camera->targetTexture = own;
  engine::RenderTexture::SetActive(Ref<engine::RenderTexture>(other));
  AddRedPanel(160, 90);
  EXPECT_EQ(Decode(snapshot->RenderJpg())->width(), 160);  // the screen's size, not the target's
  EXPECT_EQ(camera->targetTexture, own);
  EXPECT_EQ(engine::RenderTexture::active().get(), other.get());
  // So thin a reference that the cut-out has no whole pixel: the render has run, the read fails.
  snapshot->ReferenceSize = {1, 100000};
  EXPECT_THROW(snapshot->RenderJpg(), ui::SnapshotReferenceSizeError);
  EXPECT_EQ(camera->targetTexture, own);
  EXPECT_EQ(engine::RenderTexture::active().get(), other.get());
  engine::RenderTexture::SetActive(nullptr);
}

TEST_F(CameraSnapshotTest, AMissingCameraOrAReferenceSizeThatIsNotPositiveIsAnError) {
  engine::Object::DestroyImmediate(camera.get());
  EXPECT_THROW(snapshot->RenderJpg(), ui::SnapshotCameraMissingError);
  auto bare = engine::GameObject::New("No camera")->AddComponent<CameraSnapshot>();
  EXPECT_THROW(bare->RenderJpg(), ui::SnapshotCameraMissingError);
  auto go = engine::GameObject::New("Camera 2");
  go->AddComponent<engine::Camera>();
  auto s = go->AddComponent<CameraSnapshot>();
  for (engine::Vector2 bad : {engine::Vector2{0, 720}, {1280, -1}, {std::nanf(""), 720}}) {
    s->ReferenceSize = bad;
    EXPECT_THROW(s->RenderJpg(), ui::SnapshotReferenceSizeError);
  }
}

TEST_F(CameraSnapshotTest, CaptureJpgCallsBackWithTheBytesOrWithNoneAfterAnError) {
  reelhost::test::CaptureScope capture;
  AddRedPanel(160, 90);
  std::vector<std::optional<std::string>> calls;
  auto record = [&](const std::optional<std::string>& bytes) { calls.push_back(bytes); };
  const auto returned = snapshot->CaptureJpg(record);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].has_value());
  EXPECT_EQ(calls[0], returned);
  EXPECT_EQ(Decode(*calls[0])->height(), 90);
  engine::Object::DestroyImmediate(camera.get());
  EXPECT_EQ(snapshot->CaptureJpg(record), std::nullopt);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], std::nullopt);
  EXPECT_EQ(capture.log->CountContaining(std::string(ui::settings::kCaptureFailed) +
                                         std::string(ui::settings::kNoSnapshotCamera)),
            1u);
  EXPECT_EQ(snapshot->CaptureJpg({}), std::nullopt);  // no callback: nothing to call
}

TEST_F(CameraSnapshotTest, SaveJpgWritesUnderTheDataRootReplacingTheFile) {
  AddRedPanel(160, 90);
  const fs::path root = dir.path / "root";
  std::ofstream(root / "shot.jpg") << "old";
  snapshot->SaveJpg("shot.jpg");
  EXPECT_EQ(Decode(reelhost::test::ReadText(root / "shot.jpg"))->width(), 160);
  fs::create_directories(root / "shares");
  snapshot->SaveJpg((root / "shares/today.jpg").string());  // an absolute name inside the root
  EXPECT_TRUE(fs::exists(root / "shares/today.jpg"));
}

TEST_F(CameraSnapshotTest, SaveJpgRefusesNamesOutsideTheDataRootAndReportsWriteFailures) {
  for (const char* bad : {"../escaped.jpg", "shares/../../escaped.jpg", "/tmp/escaped.jpg", ""})
    EXPECT_THROW(snapshot->SaveJpg(bad), core::PathOutsideDataRootError) << bad;
  EXPECT_FALSE(fs::exists(dir.path / "escaped.jpg"));
  EXPECT_THROW(snapshot->SaveJpg("no/such/folder/shot.jpg"), core::FileWriteError);
  EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST_F(CameraSnapshotTest, ShareJpgHandsTheTextAndTheJpegToTheShareSheet) {
  auto device = std::make_shared<reelhost::test::FakeDeviceServices>();
  core::HostHooks::deviceServices.Install(device);
  AddRedPanel(160, 90);
  snapshot->ShareJpg("My big win", "ignored");
  core::HostHooks::deviceServices.Install(nullptr);
  ASSERT_EQ(device->calls.size(), 1u);
  // "share <text>|<url>|<base64>"; a JPEG's first bytes FF D8 FF are "/9j/" in base64.
  EXPECT_EQ(device->calls[0].rfind("share My big win||/9j/", 0), 0u) << device->calls[0].substr(0, 40);
}

}  // namespace
