// The gradient mesh effects: vertex colours against their formulas (the span from 0 or the
// first vertex, the 32-bit interpolation that cuts each channel to a byte), rects with the
// pivot at a corner and in the middle, graphics with no width or height, and the effects run by
// a graphic's rebuild.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Player.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"
#include "tests/support/CaptureLog.h"
#include "ui/UiTypes.h"
#include "ui/effects/GradientColor.h"
#include "ui/effects/GradientEffect.h"
#include "ui/effects/VerticalGradientEffect.h"
#include "ui/settings/UiSettings.h"

namespace {

using engine::Color32;
using engine::UIVertex;
using engine::VertexHelper;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kGrey{9, 9, 9, 9};  // what the graphic drew

std::string Text(Color32 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// A quad over [x0, x1] x [y0, y1] with a fifth point (mx, my) as its own triangle's corner.
VertexHelper Quad(float x0, float y0, float x1, float y1, float mx, float my) {
  VertexHelper vh;
  const UIVertex q[4] = {{{x0, y0, 0}, kGrey, {}}, {{x0, y1, 0}, kGrey, {}}, {{x1, y1, 0}, kGrey, {}}, {{x1, y0, 0}, kGrey, {}}};
  vh.AddUIVertexQuad(q);
  vh.AddVert({mx, my, 0}, kGrey, {});
  vh.AddTriangle(0, 1, 4);
  return vh;
}

// The colour of the vertices at (x, y); every copy must agree.
Color32 At(const VertexHelper& vh, float x, float y) {
  std::vector<Color32> found;
  for (const auto& v : vh.vertices())
    if (v.position.x == x && v.position.y == y) found.push_back(v.color);
  EXPECT_FALSE(found.empty()) << x << "," << y;
  for (auto c : found) EXPECT_EQ(Text(c), Text(found.front()));
  return found.empty() ? Color32{} : found.front();
}

struct Effects : ::testing::Test {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<engine::GameObject> go = engine::GameObject::New("Graphic");
};

TEST(GradientColor, InterpolationCutsEachChannelToAByteAndClampsT) {
  EXPECT_EQ(Text(ui::LerpColor32(kRed, kBlue, 0.5f)), "127,0,127,255");  // 127.5 both ways
  EXPECT_EQ(Text(ui::LerpColor32(kBlack, kWhite, 1.0f / 3)), "85,85,85,255");
  EXPECT_EQ(Text(ui::LerpColor32(kBlack, kWhite, 2.0f)), Text(kWhite));
  EXPECT_EQ(Text(ui::LerpColor32(kBlack, kWhite, -1.0f)), Text(kBlack));
  EXPECT_EQ(ui::SpanRatio(5, 0, 0), 0.0f);
  EXPECT_EQ(ui::SpanRatio(5, 0, 10), 0.5f);
}

struct GradientCase {
  const char* name;
  bool horizontal, vertical;
  float x0, y0, x1, y1, mx, my;
  // Expected colours at the lower-left, upper-right and fifth points.
  const char* lowerLeft;
  const char* upperRight;
  const char* fifth;
};

struct GradientCases : Effects, ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientCases, VertexColoursFollowTheFormulas) {
  const auto& c = GetParam();
  auto effect = go->AddComponent<ui::GradientEffect>();
  effect->LeftColor = kRed;
  effect->RightColor = kBlue;
  effect->BottomColor = kBlack;
  effect->TopColor = kWhite;
  effect->Horizontal = c.horizontal;
  effect->Vertical = c.vertical;
  VertexHelper vh = Quad(c.x0, c.y0, c.x1, c.y1, c.mx, c.my);
  effect->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 9);  // the triangle stream: three vertices a triangle
  EXPECT_EQ(Text(At(vh, c.x0, c.y0)), c.lowerLeft);
  EXPECT_EQ(Text(At(vh, c.x1, c.y1)), c.upperRight);
  EXPECT_EQ(Text(At(vh, c.mx, c.my)), c.fifth);
  EXPECT_EQ(capture.log->CountContaining(std::string(ui::settings::kGradientVertexCount) + "9"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gradient, GradientCases,
    ::testing::Values(
        // Centred, 100 wide: -50 is LeftColor, 50 RightColor, 0 half way.
        GradientCase{"CentredHorizontal", true, false, -50, -10, 50, 10, 0, 0, "255,0,0,255", "0,0,255,255", "127,0,127,255"},
        // Pivot at the lower-left corner: the left edge is LeftColor exactly (minX = 0).
        GradientCase{"CornerHorizontal", true, false, 0, 0, 100, 20, 25, 0, "255,0,0,255", "0,0,255,255", "191,0,63,255"},
        GradientCase{"CornerVertical", false, true, 0, 0, 100, 20, 25, 5, "0,0,0,255", "255,255,255,255", "63,63,63,255"},
        // A rect right of its pivot: the span still starts at 0, so its left edge is not LeftColor.
        GradientCase{"SpanTakesInThePivot", true, false, 20, 0, 120, 20, 60, 0, "212,0,42,255", "0,0,255,255", "127,0,127,255"},
        // Both: the vertical result replaces the horizontal one.
        GradientCase{"VerticalReplacesHorizontal", true, true, -50, -10, 50, 10, 0, 0, "0,0,0,255", "255,255,255,255",
                     "127,127,127,255"},
        GradientCase{"NeitherKeepsTheColours", false, false, -50, -10, 50, 10, 0, 0, "9,9,9,9", "9,9,9,9", "9,9,9,9"},
        // No width, no height: the start colours, never a division by zero.
        GradientCase{"NoWidth", true, false, 0, -10, 0, 10, 0, 0, "255,0,0,255", "255,0,0,255", "255,0,0,255"},
        GradientCase{"NoHeight", false, true, -50, 0, 50, 0, 0, 0, "0,0,0,255", "0,0,0,255", "0,0,0,255"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Effects, GradientDefaultsAreWhiteAndBothFlagsAndADisabledEffectChangesNothing) {
  auto effect = go->AddComponent<ui::GradientEffect>();
  EXPECT_TRUE(effect->Horizontal && effect->Vertical);
  EXPECT_EQ(Text(effect->LeftColor), Text(kWhite));
  EXPECT_EQ(Text(effect->BottomColor), Text(kWhite));
  effect->SetEnabled(false);
  VertexHelper vh = Quad(0, 0, 10, 10, 5, 5);
  effect->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 5);
  EXPECT_EQ(Text(At(vh, 5, 5)), Text(kGrey));
}

TEST_F(Effects, VerticalGradientRunsFromBlackAtTheBottomToWhiteAtTheTopInPlace) {
  auto effect = go->AddComponent<ui::VerticalGradientEffect>();
  VertexHelper vh = Quad(-50, -30, 50, 30, 0, 0);
  effect->ModifyMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 5);  // written back at their indices
  EXPECT_EQ(Text(At(vh, -50, -30)), Text(kBlack));
  EXPECT_EQ(Text(At(vh, 50, -30)), Text(kBlack));
  EXPECT_EQ(Text(At(vh, -50, 30)), Text(kWhite));
  EXPECT_EQ(Text(At(vh, 50, 30)), Text(kWhite));
  EXPECT_EQ(Text(At(vh, 0, 0)), "127,127,127,255");

  // The span starts at the first vertex, not at 0: a rect above its pivot is black at its bottom.
  VertexHelper above = Quad(0, 10, 10, 30, 5, 15);
  effect->ModifyMesh(above);
  EXPECT_EQ(Text(At(above, 0, 10)), Text(kBlack));
  EXPECT_EQ(Text(At(above, 5, 15)), "63,63,63,255");

  VertexHelper flat = Quad(0, 4, 10, 4, 5, 4);
  effect->ModifyMesh(flat);
  EXPECT_EQ(Text(At(flat, 5, 4)), Text(kBlack));
  VertexHelper empty;
  effect->ModifyMesh(empty);
  EXPECT_EQ(empty.currentVertCount(), 0);
}

TEST_F(Effects, AGraphicsRebuildRunsTheEffectsAddedByName) {
  ui::RegisterUiComponentTypes();
  go->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 40});
  auto image = go->AddComponent<engine::Image>();
  ASSERT_TRUE(go->AddComponent(std::string_view("VerticalGradientEffect")));
  ASSERT_TRUE(go->AddComponent(std::string_view("GradientEffect")));
  auto gradient = go->GetComponent<ui::GradientEffect>();
  gradient->Vertical = false;
  gradient->LeftColor = kRed;
  gradient->RightColor = kBlue;
  VertexHelper vh;
  image->PopulateMesh(vh);
  // The vertical gradient ran first; the horizontal one then replaced its colours.
  EXPECT_EQ(Text(At(vh, -50, -20)), Text(kRed));
  EXPECT_EQ(Text(At(vh, 50, 20)), Text(kBlue));
}

}  // namespace
