// CoverFitter, ScaleReference, CanvasMatchChooser and FitToWidthScaler: the documented figures
// exactly (32-bit float arithmetic), the fit before and after the first frame, the missing
// references, and the zero sizes that never divide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/NullReferenceError.h"
#include "engine/Screen.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "tests/support/CaptureLog.h"
#include "ui/UiTypes.h"
#include "ui/fitting/CanvasMatchChooser.h"
#include "ui/fitting/CoverFitter.h"
#include "ui/fitting/FitToWidthScaler.h"
#include "ui/fitting/ScaleReference.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

// An object showing a texture of the given size, under a parent of its own.
struct Picture {
  Ref<GameObject> go;
  Ref<RectTransform> rect;
  static Picture Showing(int width, int height, const Ref<Transform>& parent) {
    Picture p;
    p.go = GameObject::New("picture");
    p.rect = p.go->AddComponent<RectTransform>();
    p.rect->SetParent(parent);
    auto texture = std::make_shared<Texture2D>(width, height, "bg");
    p.go->AddComponent<Image>()->sprite = Sprite::Create(texture, {0, 0, float(width), float(height)}, {0.5f, 0.5f});
    return p;
  }
};

Ref<RectTransform> Area(float w, float h) {
  auto area = GameObject::New("area")->AddComponent<RectTransform>();
  area->SetSizeDelta({w, h});
  return area;
}

struct CoverCase {
  const char* name;
  int textureWidth, textureHeight;
  float areaWidth, areaHeight;
  float scale;
  float width, height;
};

class CoverFit : public testing::TestWithParam<CoverCase> {};

TEST_P(CoverFit, ScalesThePictureToCoverTheArea) {
  const auto& c = GetParam();
  Player player;
  auto area = Area(c.areaWidth, c.areaHeight);
  auto pic = Picture::Showing(c.textureWidth, c.textureHeight, area);
  auto scaled = GameObject::New("scaled")->transform();
  auto fitter = pic.go->AddComponent<ui::CoverFitter>();
  fitter->Bounds = area;
  fitter->ScaledTarget = scaled;
  fitter->Fit();
  EXPECT_EQ(scaled->localScale(), (Vector3{c.scale, c.scale, 1}));
  EXPECT_EQ(pic.rect->rect().width, c.width);
  EXPECT_EQ(pic.rect->rect().height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverFit,
    testing::Values(
        // Max(1080 / 1080, 2340 / (2340 x 1080 / 2340)) = 2340 / 1080 in float; ceil of the sizes.
        CoverCase{"TallTextureInItsOwnArea", 1080, 2340, 1080, 2340, 2340.0f / 1080.0f, 2340, 5070},
        // Max(3000 / 1000, 1000 / (1000 x 1080 / 2340)) = 3: the width decides.
        CoverCase{"SquareTextureInAWideArea", 1000, 1000, 3000, 1000, 3, 3000, 3000},
        // An empty area scales to nothing.
        CoverCase{"EmptyArea", 200, 100, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverFitter, FitsTheTextureOfARawImage) {
  Player player;
  auto area = Area(400, 100);
  auto go = GameObject::New("raw");
  auto rect = go->AddComponent<RectTransform>();
  rect->SetParent(area);
  go->AddComponent<RawImage>()->texture = std::make_shared<Texture2D>(200, 50, "strip");
  auto fitter = go->AddComponent<ui::CoverFitter>();
  fitter->Bounds = area;
  fitter->Fit();
  // Max(400 / 200, 100 / (50 x 1080 / 2340)) = Max(2, 4.3333335): 867 x 217.
  EXPECT_EQ(rect->rect().width, 867);
  EXPECT_EQ(rect->rect().height, 217);
}

TEST(CoverFitter, TheFigureIsTheFloatQuotient) {
  EXPECT_FLOAT_EQ(2340.0f / 1080.0f, 2.1666667f);
}

TEST(CoverFitter, UndoesTheNearestScaleReferenceUnlessItIsAboutZero) {
  Player player;
  auto root = GameObject::New("scaled root");
  auto rootRect = root->AddComponent<RectTransform>();
  auto ref = root->AddComponent<ui::ScaleReference>();
  rootRect->SetLocalScale({0.5f, 0.5f, 1});
  auto pic = Picture::Showing(100, 100, rootRect);
  auto fitter = pic.go->AddComponent<ui::CoverFitter>();
  EXPECT_EQ(fitter->ScaleRef.get(), ref.get());
  EXPECT_EQ(fitter->CounterTarget.get(), pic.rect.get());
  fitter->CounterScale();
  EXPECT_EQ(pic.rect->localScale(), (Vector3{2, 2, 1}));
  pic.rect->SetLocalScale({3, 3, 3});
  rootRect->SetLocalScale({0, 0.5f, 1});
  fitter->CounterScale();
  EXPECT_EQ(pic.rect->localScale(), (Vector3{3, 3, 3}));  // a zero x scale: kept
  rootRect->SetLocalScale({0.5f, 2e-44f, 1});  // above 8 epsilons, but not once corrected
  fitter->CounterScale();
  EXPECT_EQ(pic.rect->localScale(), (Vector3{3, 3, 3}));  // y about zero: kept
  EXPECT_EQ(ref->GetScale(), (Vector2{0.5f, 2e-44f}));
}

TEST(CoverFitter, FitsAtStartAndAgainAfterTheFirstFrameWithTheCanvasAsBounds) {
  Player player;
  Screen::SetResolution(1000, 500);
  auto canvas = GameObject::New("canvas")->AddComponent<Canvas>();
  auto pic = Picture::Showing(100, 100, canvas->transform());
  auto fitter = pic.go->AddComponent<ui::CoverFitter>();
  player.Step();  // Start: the first fit, while the canvas is still its own 100 x 100
  EXPECT_EQ(fitter->Bounds.get(), canvas->rectTransform().get());
  EXPECT_EQ(pic.rect->rect().width, 217);  // ceil(100 x 2.1666667)
  player.Step();  // one frame later: the canvas is 1000 x 500
  EXPECT_EQ(pic.rect->rect().width, 1084);   // 500 / (100 x 1080 / 2340) = 10.833334 wins over 10
  EXPECT_EQ(pic.rect->rect().height, 1084);
}

TEST(CoverFitter, AMissingTextureOrAreaEndsTheFit) {
  Player player;
  auto area = Area(300, 300);
  auto go = GameObject::New("no picture");
  auto rect = go->AddComponent<RectTransform>();
  auto fitter = go->AddComponent<ui::CoverFitter>();
  fitter->Bounds = area;
  EXPECT_THROW(fitter->Fit(), NullReferenceError);
  auto pic = Picture::Showing(100, 100, {});
  auto orphan = pic.go->AddComponent<ui::CoverFitter>();
  EXPECT_THROW(orphan->Fit(), NullReferenceError);  // no bounds and no canvas above
  // Started in a frame, the error is the message's: logged, and the run goes on.
  auto log = std::make_shared<reelhost::test::CaptureLog>();
  Debug::SetLogHandler(log);
  player.Step();
  Debug::SetLogHandler(nullptr);
  EXPECT_THAT(log->Exceptions(), testing::Contains(HasSubstr("CoverFitter: the object shows no texture")));
}

struct MatchCase {
  int width, height;
  float expected;
};

class MatchChoice : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchChoice, MatchesHeightOnlyOnScreensWiderThanTheReference) {
  const auto& c = GetParam();
  Player player;
  Screen::SetResolution(c.width, c.height);
  auto go = GameObject::New("canvas");
  go->AddComponent<Canvas>();
  auto scaler = go->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  scaler->matchWidthOrHeight = 0.5f;
  auto chooser = go->AddComponent<ui::CanvasMatchChooser>();
  EXPECT_EQ(chooser->Scaler.get(), scaler.get());
  EXPECT_EQ(scaler->screenMatchMode, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
  EXPECT_EQ(scaler->matchWidthOrHeight, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchChoice,
                         testing::Values(MatchCase{2436, 1125, 1}, MatchCase{1024, 768, 0}, MatchCase{1280, 720, 0},
                                         MatchCase{2560, 1440, 0}, MatchCase{0, 0, 0}));

TEST(CanvasMatchChooser, WithoutAScalerTheAwakeFails) {
  Player player;
  auto log = std::make_shared<reelhost::test::CaptureLog>();
  Debug::SetLogHandler(log);
  auto chooser = GameObject::New("bare")->AddComponent<ui::CanvasMatchChooser>();
  Debug::SetLogHandler(nullptr);
  EXPECT_FALSE(chooser->Scaler);
  EXPECT_THAT(log->Exceptions(), testing::Contains(HasSubstr("no CanvasScaler")));
  EXPECT_THROW(chooser->Apply(), NullReferenceError);
}

struct WidthCase {
  const char* name;
  float targetWidth, factor, ownWidth;
  float scale;
};

class WidthFit : public testing::TestWithParam<WidthCase> {};

TEST_P(WidthFit, ShrinksButNeverEnlarges) {
  const auto& c = GetParam();
  Player player;
  auto go = GameObject::New("wide");
  auto own = go->AddComponent<RectTransform>();
  own->SetSizeDelta({c.ownWidth, 50});
  auto scaler = go->AddComponent<ui::FitToWidthScaler>();
  scaler->Target = Area(c.targetWidth, 100);
  scaler->WidthFactor = c.factor;
  scaler->Apply();
  EXPECT_EQ(own->localScale(), (Vector3{c.scale, c.scale, 1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WidthFit,
                         testing::Values(WidthCase{"FitsAlready", 1000, 0.8f, 400, 1},
                                         WidthCase{"TooWide", 1000, 0.8f, 1000, 0.8f},
                                         WidthCase{"FarTooWide", 1000, 0.5f, 2000, 0.25f},
                                         WidthCase{"ZeroWidthKeepsOne", 1000, 0.8f, 0, 1},
                                         WidthCase{"ZeroTargetShrinksToNothing", 0, 0.8f, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitToWidthScaler, TakesTheCanvasAtAwakeAndAppliesAtStart) {
  Player player;
  Screen::SetResolution(800, 600);
  auto canvas = GameObject::New("canvas")->AddComponent<Canvas>();
  player.Step();  // the canvas covers the screen
  auto go = GameObject::New("title");
  auto own = go->AddComponent<RectTransform>();
  own->SetParent(canvas->transform());
  own->SetSizeDelta({1000, 100});
  auto scaler = go->AddComponent<ui::FitToWidthScaler>();
  scaler->WidthFactor = 0.5f;
  EXPECT_EQ(scaler->Target.get(), canvas->rectTransform().get());
  EXPECT_EQ(scaler->Own.get(), own.get());
  player.Step();
  EXPECT_FLOAT_EQ(own->localScale().x, 0.4f);
  auto lone = GameObject::New("lone");
  lone->AddComponent<RectTransform>();
  auto loneScaler = lone->AddComponent<ui::FitToWidthScaler>();
  EXPECT_THROW(loneScaler->Apply(), NullReferenceError);
}

TEST(ScreenFittingTypes, AreRegisteredByNameWithTheirFields) {
  ui::RegisterUiComponentTypes();
  auto& r = TypeRegistry::Instance();
  for (const char* name : {"CoverFitter", "ScaleReference", "CanvasMatchChooser", "FitToWidthScaler"})
    EXPECT_NE(r.Find(name), nullptr) << name;
  EXPECT_NE(r.FindField("CoverFitter", "Bounds"), nullptr);
  EXPECT_NE(r.FindField("CoverFitter", "ScaledTarget"), nullptr);
  EXPECT_NE(r.FindField("FitToWidthScaler", "WidthFactor"), nullptr);
}

}  // namespace
