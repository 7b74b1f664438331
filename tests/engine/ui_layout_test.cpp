// Layout groups (padding, spacing, alignment, min/preferred/flexible sharing, force-expand,
// uncontrolled children, reverse order, ignored and inactive children), content size fitters,
// the frame's layout step, canvas scalers and anchors under a scaled canvas, and the sizes texts
// and images ask of layout.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/TypeRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// A child's place inside its parent, measured from the parent's top-left corner (y downwards).
struct Box {
  // Expected boxes are brace-initialised in this order, so swapping fields would silently change
  // their meaning.
  float left, top, width, height;
};

// The child's parent must be a RectTransform. Scale and rotation are not taken into account, only
// local position and rects.
Box BoxOf(const RectTransform& child) {
  auto parent = RefCast<RectTransform>(child.parent());
  Rect pr = parent->rect();
  Rect r = child.rect();
  Vector3 p = child.localPosition();
  // Rects are relative to their own pivots, and local y grows upwards, so top is measured down
  // from the parent's yMax. For a 200 x 300 parent and an 80 x 50 child, both with centred pivots,
  // and the child at (-50, 95): left is -50 - 40 + 100 = 10 and top is 150 - (95 + 25) = 30.
  return {p.x + r.xMin() - pr.xMin(), pr.yMax() - (p.y + r.yMax()), r.width, r.height};
}

// Compares with a tolerance of 0.001, since places are sums and differences of floats. The four
// sides are separate expectations, so one failure does not hide the others.
void ExpectBox(const RectTransform& child, Box want, const std::string& what) {
  Box got = BoxOf(child);
  EXPECT_NEAR(got.left, want.left, 1e-3f) << what << " left";
  EXPECT_NEAR(got.top, want.top, 1e-3f) << what << " top";
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what << " width";
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what << " height";
}

// A canvas over a 1000 x 1000 screen with one group object of the given size in the middle.
struct LayoutScene {
  // First member, so it is constructed before the canvas and group references and destroyed after
  // them.
  Player player;
  Ref<Canvas> canvas;
  Ref<RectTransform> group;
  explicit LayoutScene(Vector2 groupSize) {
    Screen::SetResolution(1000, 1000);
    canvas = GameObject::New("canvas")->AddComponent<Canvas>();
    group = GameObject::New("group")->AddComponent<RectTransform>();
    group->SetParent(canvas->transform());
    group->SetSizeDelta(groupSize);
    // Tests that force a rebuild do not step a frame, so the canvas update is run once by hand. A
    // group stretched over the canvas relies on the canvas being 1000 wide.
    CanvasUpdate::Run();
  }
  template <class G>
  Ref<G> Group() {
    // The layout group goes on the group object itself, so calling this is what turns the plain
    // rect into a container. Tests add a ContentSizeFitter to the same object.
    return group->gameObject()->AddComponent<G>();
  }
  // Adds a child at the end of the group, with a LayoutElement that states its wishes. minSize is
  // used for both axes, and the flexible sizes default to -1, which means unset rather than zero.
  Ref<RectTransform> Child(float minSize, float preferredW, float preferredH, float flexW = -1, float flexH = -1) {
    // The number is the child count before this child is parented, so the first is "child0".
    auto go = GameObject::New("child" + std::to_string(group->childCount()));
    auto rt = go->AddComponent<RectTransform>();
    rt->SetParent(group);
    auto e = go->AddComponent<LayoutElement>();
    e->minWidth = e->minHeight = minSize;
    e->preferredWidth = preferredW;
    e->preferredHeight = preferredH;
    e->flexibleWidth = flexW;
    e->flexibleHeight = flexH;
    return rt;
  }
};

template <class G>
void NoExpand(G& g) {
  // With both switches off, children take no more than their preferred size unless they are
  // flexible, so the expected boxes can be worked out from the wishes alone.
  g.childForceExpandWidth = g.childForceExpandHeight = false;
}

// ---- padding, spacing and alignment ---------------------------------------------------------

struct AlignCase {
  // Also becomes part of the generated test name, so it must be unique and made of letters, digits
  // or underscores.
  const char* name;
  bool vertical;
  TextAnchor alignment;
  // One box for each of the three children, in child order.
  std::array<Box, 3> boxes;
};

class GroupAlignment : public testing::TestWithParam<AlignCase> {};

// Padding left 10, right 20, top 30, bottom 40; spacing 5; three children preferring 80 x 50,
// sizes controlled, no force-expand. Vertical in 200 x 300: content 160 high in 230 of 300.
// Horizontal in 400 x 120: content 250 wide, 280 with padding, of 400; 50 high fills 120 - 70.
TEST_P(GroupAlignment, PlacesChildrenInsideThePaddingWithSpacing) {
  const auto& c = GetParam();
  LayoutScene scene(c.vertical ? Vector2{200, 300} : Vector2{400, 120});
  // Held through the shared base class so that the settings below are written once for both
  // directions.
  Ref<HorizontalOrVerticalLayoutGroup> g;
  if (c.vertical)
    g = scene.Group<VerticalLayoutGroup>();
  else
    g = scene.Group<HorizontalLayoutGroup>();
  // The order is left, right, top, bottom.
  g->padding = {10, 20, 30, 40};
  g->spacing = 5;
  g->childAlignment = c.alignment;
  NoExpand(*g);
  std::vector<Ref<RectTransform>> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(scene.Child(0, 80, 50));
  // Lays out the group at once, so the boxes can be read without stepping the player.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  for (int i = 0; i < 3; ++i) ExpectBox(*kids[i], c.boxes[i], std::string(c.name) + " child " + std::to_string(i));
}

// The inner area of the vertical group is 170 x 230. MiddleCenter gives left 10 + (170 - 80) / 2 =
// 55 and top 30 + (230 - 160) / 2 = 65, then 55 more for each child; LowerRight gives 200 - 20 -
// 80 = 100 and 300 - 40 - 160 = 100. The horizontal group has 370 inside and 120 spare, so it
// starts at 10, 70 or 130, and its top stays 30 because the children fill the inner height
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupAlignment,
    testing::Values(
        AlignCase{"VerticalUpperLeft", true, TextAnchor::UpperLeft, {{{10, 30, 80, 50}, {10, 85, 80, 50}, {10, 140, 80, 50}}}},
        AlignCase{"VerticalMiddleCenter", true, TextAnchor::MiddleCenter, {{{55, 65, 80, 50}, {55, 120, 80, 50}, {55, 175, 80, 50}}}},
        AlignCase{"VerticalLowerRight", true, TextAnchor::LowerRight, {{{100, 100, 80, 50}, {100, 155, 80, 50}, {100, 210, 80, 50}}}},
        AlignCase{"HorizontalUpperLeft", false, TextAnchor::UpperLeft, {{{10, 30, 80, 50}, {95, 30, 80, 50}, {180, 30, 80, 50}}}},
        AlignCase{"HorizontalMiddleCenter", false, TextAnchor::MiddleCenter, {{{70, 30, 80, 50}, {155, 30, 80, 50}, {240, 30, 80, 50}}}},
        AlignCase{"HorizontalLowerRight", false, TextAnchor::LowerRight, {{{130, 30, 80, 50}, {215, 30, 80, 50}, {300, 30, 80, 50}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutGroup, AlignsAcrossTheStackWhenTheGroupIsTallerThanTheChildren) {
  LayoutScene scene({400, 200});
  auto g = scene.Group<HorizontalLayoutGroup>();
  g->padding = {10, 20, 30, 40};
  g->childAlignment = TextAnchor::MiddleLeft;
  NoExpand(*g);
  auto a = scene.Child(0, 80, 50);
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // 200 - 70 padding = 130 inner, 50 used: 80 spare, half of it above.
  ExpectBox(*a, {10, 70, 80, 50}, "middle");
  // Lower alignment puts the whole spare 80 above the child: 30 + 80 = 110.
  g->childAlignment = TextAnchor::LowerLeft;
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  ExpectBox(*a, {10, 110, 80, 50}, "lower");
}

// ---- sharing the space ------------------------------------------------------------------------

TEST(LayoutGroup, ShrinksFromPreferredTowardsMinimumWhenSpaceIsShort) {
  LayoutScene scene({200, 100});
  auto g = scene.Group<HorizontalLayoutGroup>();
  // The padding and two gaps, 30 + 10, count towards both totals: 40 + 3 x 20 = 100 at least and
  // 40 + 3 x 80 = 280 as preferred.
  g->padding = {10, 20, 0, 0};
  g->spacing = 5;
  NoExpand(*g);
  std::vector<Ref<RectTransform>> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(scene.Child(20, 80, 50));
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // Minimum total 100, preferred 280, 200 available: each child 20 + 60 * (100 / 180).
  const float w = 20 + 60 * (100.0f / 180.0f);
  // Each child is about 53.33 wide, and 3 x 53.33 + 40 fills the 200 exactly. The height is not
  // short, so it stays at the preferred 50.
  for (int i = 0; i < 3; ++i) ExpectBox(*kids[i], {10 + i * (w + 5), 0, w, 50}, "child " + std::to_string(i));
  // Below the minimum the children keep their minimum and overflow.
  scene.group->SetSizeDelta({50, 100});
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // At their minimum the children repeat every 20 + 5. The third starts at 60 and ends at 80,
  // beyond the group's 50, since the minimum is not given up to make things fit.
  ExpectBox(*kids[2], {10 + 2 * 25, 0, 20, 50}, "overflowing child");
}

TEST(LayoutGroup, SharesTheSurplusByFlexibleSize) {
  LayoutScene scene({400, 100});
  auto g = scene.Group<HorizontalLayoutGroup>();
  NoExpand(*g);
  // The last argument is the flexible width. Flexible height stays unset, so the children keep
  // their preferred 20 although the group is 100 high.
  auto a = scene.Child(0, 50, 20, 1);
  auto b = scene.Child(0, 50, 20, 2);
  auto c = scene.Child(0, 50, 20, 1);
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // 250 spare: a quarter, a half, a quarter on top of 50 each.
  ExpectBox(*a, {0, 0, 112.5f, 20}, "a");
  // Starts where a ends and gets half of the surplus: 50 + 125 = 175.
  ExpectBox(*b, {112.5f, 0, 175, 20}, "b");
  ExpectBox(*c, {287.5f, 0, 112.5f, 20}, "c");
}

TEST(LayoutGroup, ForceExpandGivesEveryChildAShareAndFillsTheCrossAxis) {
  LayoutScene scene({300, 100});
  auto g = scene.Group<HorizontalLayoutGroup>();
  g->padding = {0, 0, 10, 10};
  g->childForceExpandWidth = true;
  g->childForceExpandHeight = true;
  // This child has no flexible width of its own; force-expand makes it count as 1, while the next
  // keeps its 2. The shares are 60 and 120, giving widths of 100 and 200.
  auto a = scene.Child(0, 40, 20);
  auto b = scene.Child(0, 80, 20, 2);
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // 180 spare over flexible 1 + 2; heights fill the 80 inside the padding.
  ExpectBox(*a, {0, 10, 100, 80}, "a");
  ExpectBox(*b, {100, 10, 200, 80}, "b");
  // Without force-expand and no flexible child, the content sits at the alignment.
  g->childForceExpandWidth = g->childForceExpandHeight = false;
  // Turning force-expand off is not enough: the child's own flexible width of 2 would still draw
  // in the whole surplus, so it is unset as well.
  scene.group->GetChild(1)->gameObject()->GetComponent<LayoutElement>()->flexibleWidth = -1;
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  ExpectBox(*a, {0, 10, 40, 20}, "a packed");
  ExpectBox(*b, {40, 10, 80, 20}, "b packed");
}

// Children of different pivots (and uncontrolled sizes) stack by their top edges: each top lies
// at the padding plus the heights and spacing above it, wherever the child's pivot is.
TEST(LayoutGroup, AVerticalGroupStacksChildrenByTheirTopEdgesWhateverTheirPivot) {
  // Both ways must place the children alike, though one writes their sizes and the other reads
  // them.
  for (bool controlled : {true, false}) {
    LayoutScene scene({200, 400});
    auto g = scene.Group<VerticalLayoutGroup>();
    g->padding = {0, 0, 10, 0};
    g->spacing = 5;
    g->childControlWidth = g->childControlHeight = controlled;
    NoExpand(*g);
    // Centre, bottom left, top right and an uneven one. A group that placed pivots instead of
    // edges would shift each of these differently.
    const std::array<Vector2, 4> pivots{{{0.5f, 0.5f}, {0, 0}, {1, 1}, {0.25f, 0.75f}}};
    const std::array<float, 4> heights{40, 60, 30, 50};
    std::vector<Ref<RectTransform>> kids;
    for (size_t i = 0; i < pivots.size(); ++i) {
      auto kid = scene.Child(0, 80, heights[i]);
      kid->SetPivot(pivots[i]);
      // In the uncontrolled run this is the size the group has to work with. It equals the
      // preferred size, so one set of expected boxes serves both runs.
      kid->SetSizeDelta({80, heights[i]});
      kids.push_back(kid);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
    // The expected tops are 10, 55, 120 and 155, each being the previous top plus that child's
    // height and the spacing of 5.
    float top = 10;
    for (size_t i = 0; i < kids.size(); ++i) {
      ExpectBox(*kids[i], {0, top, 80, heights[i]}, "child " + std::to_string(i) + (controlled ? " controlled" : ""));
      top += heights[i] + 5;
    }
  }
}

TEST(LayoutGroup, AChildWhoseSizeIsNotControlledKeepsItsRectAndIsAlignedInItsCell) {
  LayoutScene scene({300, 100});
  auto g = scene.Group<HorizontalLayoutGroup>();
  // The children keep their own sizes, but force-expand still widens the cells they stand in, so
  // alignment works inside each cell.
  g->childControlWidth = g->childControlHeight = false;
  g->childForceExpandWidth = true;
  g->childForceExpandHeight = false;
  g->childAlignment = TextAnchor::MiddleCenter;
  auto a = GameObject::New("a")->AddComponent<RectTransform>();
  a->SetParent(scene.group);
  a->SetSizeDelta({30, 40});
  auto b = GameObject::New("b")->AddComponent<RectTransform>();
  b->SetParent(scene.group);
  b->SetAnchorMin({0, 0});  // stretched over the group at first: its own rect is the group's
  b->SetAnchorMax({1, 1});
  // With the anchors stretched over 300 x 100, sizeDelta is the difference from the group's size,
  // so the actual rect is 60 x 40. The group must use the rect; taking sizeDelta as the size would
  // give negative numbers.
  b->SetSizeDelta({-240, -60});
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // Cells: 30 + 120 and 60 + 120 of 300 (force-expand shares 210 evenly); each centred.
  ExpectBox(*a, {(135 - 30) / 2.0f, 30, 30, 40}, "a");
  // The 210 left over by 30 + 60 is split into 105 for each child, so the cells are 135 and 165
  // wide. This child starts at 135 + 52.5 = 187.5, and its 40 of height centred in 100 leaves 30
  // above.
  ExpectBox(*b, {135 + (165 - 60) / 2.0f, 30, 60, 40}, "b");
  // Layout moves the child's anchors to the parent's top-left corner while keeping the size it had
  // when stretched.
  EXPECT_EQ(b->anchorMin(), (Vector2{0, 1}));
  EXPECT_EQ(b->anchorMax(), (Vector2{0, 1}));
}

TEST(LayoutGroup, ReverseArrangementIgnoredAndInactiveChildren) {
  LayoutScene scene({100, 300});
  auto g = scene.Group<VerticalLayoutGroup>();
  g->spacing = 10;
  NoExpand(*g);
  auto a = scene.Child(0, 50, 20);
  // This child and the next ask for 500 each, so counting either by mistake would be plain in the
  // places and in the preferred size.
  auto hidden = scene.Child(0, 50, 500);
  auto ignored = scene.Child(0, 50, 500);
  auto b = scene.Child(0, 50, 30);
  hidden->gameObject()->SetActive(false);
  ignored->gameObject()->GetComponent<LayoutElement>()->ignoreLayout = true;
  // An odd size that layout would not produce, to show that the ignored child is left alone.
  ignored->SetSizeDelta({7, 7});
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  ExpectBox(*a, {0, 0, 50, 20}, "a");
  ExpectBox(*b, {0, 30, 50, 30}, "b");
  EXPECT_EQ(ignored->sizeDelta(), (Vector2{7, 7}));
  // Axis 1 is vertical: 20 + 10 + 30. The skipped children add no spacing either.
  EXPECT_FLOAT_EQ(g->preferredSize(1), 60);
  g->reverseArrangement = true;
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // The last child now comes first, and a follows at 30 + 10 = 40.
  ExpectBox(*b, {0, 0, 50, 30}, "b reversed");
  ExpectBox(*a, {0, 40, 50, 20}, "a reversed");
  // A disabled element no longer answers: its child falls back to 0.
  a->gameObject()->GetComponent<LayoutElement>()->SetEnabled(false);
  // Nothing else on the object answers for its preferred height, so the result is 0 and not the
  // unset marker -1.
  EXPECT_EQ(LayoutUtility::GetPreferredSize(*a, 1), 0);
}

TEST(LayoutUtility, TheHighestPriorityWithAValueWinsAndPreferredIsNeverBelowMin) {
  Player player;
  auto go = GameObject::New("e");
  auto rt = go->AddComponent<RectTransform>();
  auto low = go->AddComponent<LayoutElement>();
  // Two elements on one object, so that the answers have to be ranked.
  auto high = go->AddComponent<LayoutElement>();
  low->layoutPriority = 1;
  high->layoutPriority = 2;
  // The larger value sits on the lower priority. The first check therefore shows that priority
  // decides before size does.
  low->preferredWidth = 300;
  high->preferredWidth = 100;
  low->minWidth = 50;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rt), 100);
  high->preferredWidth = -1;  // unset: the lower priority answers
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rt), 300);
  // The only preferred width left is 10, below the minimum of 50, so the minimum is returned.
  low->preferredWidth = 10;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rt), 50);
  high->layoutPriority = 1;
  high->preferredWidth = 80;  // same priority: the largest
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rt), 80);
  // A size that no element sets comes back as 0, not as -1.
  EXPECT_EQ(LayoutUtility::GetFlexibleHeight(*rt), 0);
}

// ---- content size fitter ----------------------------------------------------------------------

TEST(ContentSizeFitter, SizesTheGroupToPaddingChildrenAndSpacing) {
  // A height of 10 is far too small for the children, so a correct height can come only from the
  // fitter.
  LayoutScene scene({200, 10});
  auto g = scene.Group<VerticalLayoutGroup>();
  g->padding = {10, 20, 30, 40};
  g->spacing = 5;
  NoExpand(*g);
  auto fitter = scene.group->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<Ref<RectTransform>> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(scene.Child(10, 80, 50));
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // Top and bottom padding, three children of 50 and two gaps of 5: 230.
  EXPECT_FLOAT_EQ(scene.group->rect().height, 70 + 150 + 10);
  EXPECT_FLOAT_EQ(scene.group->rect().width, 200);  // horizontal left alone
  // The top is 30 + 2 x 55 = 140. A full height of 50 shows that the children were arranged after
  // the group had been resized; in the old 10 they would have shrunk to their minimum.
  ExpectBox(*kids[2], {10, 140, 80, 50}, "last child inside the fitted group");
  fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // The minimum counts 10 for each child: 70 + 30 + 10 = 110. Padding and gaps are not reduced.
  EXPECT_FLOAT_EQ(scene.group->rect().height, 70 + 30 + 10);
  // In a vertical group the width follows the widest child, not the sum: 10 + 20 + 80 = 110.
  EXPECT_FLOAT_EQ(scene.group->rect().width, 30 + 80);
}

// A text sized by a fitter to its preferred size shows every line of it: unwrapped on one line
// as wide as its widest line, wrapped at a fixed width as tall as all its lines.
TEST(ContentSizeFitter, FitsATextToItsWholeText) {
  LayoutScene scene({60, 10});
  auto text = scene.group->gameObject()->AddComponent<Text>();
  text->text = "alpha beta gamma delta";
  auto fitter = scene.group->gameObject()->AddComponent<ContentSizeFitter>();
  // Generates the text anew with the component's settings at the time of the call, so it reflects
  // the rect the last rebuild left. Returns the number of lines and how many of them are visible;
  // equal numbers mean that nothing is cut off.
  auto shown = [&] {
    TextGenerator g;
    g.Populate(text->text, text->GetGenerationSettings());
    return std::pair(static_cast<int>(g.lines().size()), g.visibleLineCount());
  };

  fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  // Kept as the unit of height for the wrapped checks below, so the test depends on no particular
  // font measure.
  const float oneLine = scene.group->rect().height;
  EXPECT_GT(scene.group->rect().width, 60);
  EXPECT_GT(oneLine, 0);
  EXPECT_EQ(shown(), std::pair(1, 1)) << "as wide as the text: nothing wraps";

  // The width is now fixed at 60, which the first check showed to be narrower than the text, so it
  // has to wrap.
  fitter->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
  scene.group->SetSizeDelta({60, scene.group->rect().height});
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  const auto [lines, visible] = shown();
  EXPECT_GT(lines, 1);
  EXPECT_EQ(visible, lines) << "tall enough for every wrapped line";
  // Wrapped height must be a whole multiple of the single line, so the fitter has to measure at
  // the fixed width and not at the unwrapped one.
  EXPECT_FLOAT_EQ(scene.group->rect().height, lines * oneLine);

  text->text += " epsilon zeta eta theta";  // a changed text is measured again
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  EXPECT_GT(scene.group->rect().height, lines * oneLine);
  // The height must also fall back to 0, not just grow: a measure kept from the earlier text would
  // leave the old height in place.
  text->text.clear();
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  EXPECT_EQ(scene.group->rect().height, 0) << "an empty text needs no room";
}

// An image asks for its sprite's size in canvas units (a sliced or tiled one for its border);
// a layout group that controls its children's sizes gives them that.
TEST(LayoutGroup, ImagesAskForTheirSpritesSize) {
  struct Case {
    const char* name;
    Image::Type type;
    // The wanted size is the sprite's pixels times canvasReference / spritePixelsPerUnit. For the
    // 64 x 32 sprite, 100 / 200 gives 32 x 16 and 200 / 100 gives 128 x 64.
    float spritePixelsPerUnit, canvasReference;
    bool withSprite;
    Vector2 want;
  };
  const Case cases[] = {
      {"simple", Image::Type::Simple, 100, 100, true, {64, 32}},
      {"filled", Image::Type::Filled, 100, 100, true, {64, 32}},
      {"denser sprite", Image::Type::Simple, 200, 100, true, {32, 16}},
      {"larger canvas reference", Image::Type::Simple, 100, 200, true, {128, 64}},
      {"sliced: its border", Image::Type::Sliced, 100, 100, true, {5 + 7, 6 + 8}},
      {"tiled: its border", Image::Type::Tiled, 100, 100, true, {5 + 7, 6 + 8}},
      {"no sprite", Image::Type::Simple, 100, 100, false, {0, 0}},
  };
  for (const Case& c : cases) {
    LayoutScene scene({400, 400});
    // Set before the rebuild, because the image's preferred size depends on its canvas.
    scene.canvas->referencePixelsPerUnit = c.canvasReference;
    auto g = scene.Group<HorizontalLayoutGroup>();
    NoExpand(*g);
    auto go = GameObject::New("image");
    auto rt = go->AddComponent<RectTransform>();
    rt->SetParent(scene.group);
    auto image = go->AddComponent<Image>();
    image->type = c.type;
    if (c.withSprite) {
      image->sprite = Sprite::Create(std::make_shared<Texture2D>(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f},
                                     c.spritePixelsPerUnit);
      // Every sprite gets the border, so the simple and filled cases also show that it is ignored
      // there. The first and third numbers add up to the width, 12, and the second and fourth to
      // the height, 14.
      image->sprite->border = {5, 6, 7, 8};
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
    EXPECT_FLOAT_EQ(rt->rect().width, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(rt->rect().height, c.want.y) << c.name;
    // The sprite's size is a preference only: the image may shrink to nothing when space is short.
    EXPECT_EQ(LayoutUtility::GetMinWidth(*rt), 0) << c.name;
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(*rt), 0) << c.name << ": no share of the space left over";
  }
}

TEST(ContentSizeFitter, NestedGroupsSizeBottomUpWithTheStretchedAnchorsKept) {
  LayoutScene scene({300, 300});
  auto outer = scene.Group<VerticalLayoutGroup>();
  NoExpand(*outer);
  outer->spacing = 4;
  auto outerFit = scene.group->gameObject()->AddComponent<ContentSizeFitter>();
  outerFit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  // An inner row of two children 30 high, and a plain element 20 high.
  auto row = GameObject::New("row");
  auto rowRt = row->AddComponent<RectTransform>();
  rowRt->SetParent(scene.group);
  // The row is both a child of the outer group and a group itself. It has no LayoutElement, so the
  // outer group has to take the row's size from this component.
  auto inner = row->AddComponent<HorizontalLayoutGroup>();
  NoExpand(*inner);
  inner->padding = {2, 2, 3, 3};
  for (int i = 0; i < 2; ++i) {
    // Cells have plain wishes of 40 x 30 and leave the minimum and flexible sizes unset.
    auto c = GameObject::New("cell")->AddComponent<RectTransform>();
    c->SetParent(rowRt);
    auto e = c->gameObject()->AddComponent<LayoutElement>();
    e->preferredWidth = 40;
    e->preferredHeight = 30;
  }
  scene.Child(0, 10, 20);
  // Stretch the outer group horizontally: the fitter keeps the anchors and sets the height.
  scene.group->SetAnchorMin({0, 0.5f});
  scene.group->SetAnchorMax({1, 0.5f});
  // With stretched anchors the x value is relative to the canvas: 1000 - 100 = 900.
  scene.group->SetSizeDelta({-100, 0});
  // Only the outer group is named here; the rebuild must go down into the row and measure it
  // before the outer sizes are known.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*scene.group);
  EXPECT_FLOAT_EQ(inner->preferredSize(0), 2 + 40 + 40 + 2);
  // The cells stand side by side, so the row's height is one cell plus its padding: 3 + 30 + 3.
  EXPECT_FLOAT_EQ(inner->preferredSize(1), 36);
  // The row, the outer spacing and the plain child: 60.
  EXPECT_FLOAT_EQ(scene.group->rect().height, 36 + 4 + 20);
  EXPECT_FLOAT_EQ(scene.group->rect().width, 900);
  EXPECT_EQ(scene.group->anchorMax(), (Vector2{1, 0.5f}));
  // The row gets its preferred 84 and is not widened to the group's 900, because nothing is
  // flexible or expanded.
  ExpectBox(*rowRt, {0, 0, 84, 36}, "row");
}

// ---- the frame's layout step -------------------------------------------------------------------

TEST(LayoutRebuilder, TheFrameLaysOutEnabledGroupsUnderEnabledCanvases) {
  LayoutScene scene({200, 200});
  auto g = scene.Group<VerticalLayoutGroup>();
  NoExpand(*g);
  auto a = scene.Child(0, 50, 50);
  auto b = scene.Child(0, 50, 50);
  // No rebuild is forced in this test; the frame itself has to find the group and lay it out.
  scene.player.Step();
  ExpectBox(*b, {0, 50, 50, 50}, "after a frame");
  // A disabled group leaves its children where they are.
  g->SetEnabled(false);
  // The field is written directly with no call to announce it. The wish to be 100 high stays
  // unused while the group is off and takes effect on the first frame after it is enabled again.
  a->gameObject()->GetComponent<LayoutElement>()->preferredHeight = 100;
  scene.player.Step();
  ExpectBox(*b, {0, 50, 50, 50}, "disabled group");
  g->SetEnabled(true);
  scene.player.Step();
  ExpectBox(*b, {0, 100, 50, 50}, "enabled again");
  // Without an enabled canvas nothing is laid out.
  scene.canvas->SetEnabled(false);
  // If layout still ran, b would move up to 10; staying at 100 proves that it did not.
  a->gameObject()->GetComponent<LayoutElement>()->preferredHeight = 10;
  scene.player.Step();
  ExpectBox(*b, {0, 100, 50, 50}, "no canvas");
}

TEST(LayoutTypes, AreRegisteredWithTheirPrefabFields) {
  auto& r = TypeRegistry::Instance();
  for (const char* name : {"CanvasScaler", "LayoutElement", "VerticalLayoutGroup", "HorizontalLayoutGroup",
                           "ContentSizeFitter"})
    EXPECT_NE(r.Find(name), nullptr) << name;
  Player player;
  auto go = GameObject::New("g");
  go->AddComponent<RectTransform>();
  auto g = RefCast<VerticalLayoutGroup>(go->AddComponent("VerticalLayoutGroup"));
  ASSERT_TRUE(g);
  // Fields are found by type name and path, and a dot reaches into a member struct. Numbers are
  // passed as double and converted to the field's own type.
  r.FindField("VerticalLayoutGroup", "padding.top")->set(*g, 12.0);
  // Enums travel as numbers too, so the order of the enumerators is part of the prefab format:
  // changing it would alter what existing prefabs mean.
  r.FindField("VerticalLayoutGroup", "childAlignment")->set(*g, 4.0);
  r.FindField("VerticalLayoutGroup", "childControlHeight")->set(*g, false);
  EXPECT_EQ(g->padding.top, 12);
  EXPECT_EQ(g->childAlignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(g->childControlHeight);
  auto s = RefCast<CanvasScaler>(go->AddComponent("CanvasScaler"));
  r.FindField("CanvasScaler", "referenceResolution.y")->set(*s, 720.0);
  r.FindField("CanvasScaler", "uiScaleMode")->set(*s, 1.0);
  EXPECT_EQ(s->referenceResolution.y, 720);
  EXPECT_EQ(s->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // Reading gives the number back as double. This part was never written, so it still shows the
  // default, 800.
  EXPECT_EQ(std::get<double>(r.FindField("CanvasScaler", "referenceResolution.x")->get(*s)), 800);
}

TEST(LayoutTypes, APrefabSetsThemAndACopyKeepsThem) {
  Player player;
  auto prefab = Prefab::Parse(R"({"name": "List", "components": [
      {"type": "RectTransform"},
      {"type": "VerticalLayoutGroup", "fields": {"padding.left": 4, "padding.bottom": 9, "spacing": 2.5,
                                                 "childAlignment": 7, "reverseArrangement": true}},
      {"type": "ContentSizeFitter", "fields": {"verticalFit": 2}},
      {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution.x": 1280,
                                          "referenceResolution.y": 720, "matchWidthOrHeight": 1}},
      {"type": "LayoutElement", "fields": {"minHeight": 30, "ignoreLayout": true, "layoutPriority": 3}}]})",
                              "list");
  // The inner call builds an object from the prefab and the outer one copies that object, so a
  // field lost in either step fails the checks below.
  auto go = Instantiate(Instantiate(prefab));  // a copy of the live object too
  auto g = go->GetComponent<VerticalLayoutGroup>();
  ASSERT_TRUE(g);
  // Left and bottom come from the prefab; right and top are not named there and keep their default
  // of 0.
  EXPECT_EQ(g->padding, (RectOffset{4, 0, 0, 9}));
  EXPECT_FLOAT_EQ(g->spacing, 2.5f);
  // 7 in the prefab stands for LowerCenter, just as 2 stands for PreferredSize in the fitter and 1
  // for ScaleWithScreenSize in the scaler.
  EXPECT_EQ(g->childAlignment, TextAnchor::LowerCenter);
  EXPECT_TRUE(g->reverseArrangement);
  EXPECT_EQ(go->GetComponent<ContentSizeFitter>()->verticalFit, ContentSizeFitter::FitMode::PreferredSize);
  auto s = go->GetComponent<CanvasScaler>();
  EXPECT_EQ(s->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(s->referenceResolution, (Vector2{1280, 720}));
  EXPECT_EQ(s->matchWidthOrHeight, 1);
  auto e = go->GetComponent<LayoutElement>();
  EXPECT_EQ(e->minHeight, 30);
  EXPECT_TRUE(e->ignoreLayout);
  EXPECT_EQ(e->layoutPriority, 3);
}

// ---- canvas scaler -------------------------------------------------------------------------------

struct ScalerCase {
  // Used as the generated test's name, so the same limits apply as for the alignment cases.
  const char* name;
  int width, height;
  CanvasScaler::ScaleMode mode;
  CanvasScaler::ScreenMatchMode match;
  Vector2 reference;
  // 0 follows the width, 1 the height, and values between blend the two. Expand and Shrink do not
  // use it.
  float matchWidthOrHeight;
  float expected;
};

class ScalerModes : public testing::TestWithParam<ScalerCase> {};

TEST_P(ScalerModes, SetTheRootCanvasScaleFactor) {
  const auto& c = GetParam();
  Player player;
  Screen::SetResolution(c.width, c.height);
  auto go = GameObject::New("canvas");
  auto canvas = go->AddComponent<Canvas>();
  auto scaler = go->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = c.mode;
  // Set in every case, though just the constant pixel size mode uses it; the cases that expect 1
  // while scaling with the screen would fail if it leaked in.
  scaler->scaleFactor = 2;
  scaler->screenMatchMode = c.match;
  scaler->referenceResolution = c.reference;
  scaler->matchWidthOrHeight = c.matchWidthOrHeight;
  // The scaler acts during the frame, so the factor is read after a step.
  player.Step();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.expected);
  // The canvas covers the screen in its own units.
  EXPECT_NEAR(canvas->rectTransform()->rect().width * c.expected, static_cast<float>(c.width), 1e-2f);
}

using SM = CanvasScaler::ScaleMode;
using MM = CanvasScaler::ScreenMatchMode;
// On 1600 x 600 against 800 x 600 the width ratio is 2 and the height ratio 1. Expand takes the
// smaller and Shrink the larger. Halfway blends the logarithms, 2 to the power 0.5 = 1.414, where
// a plain average would give 1.5. The phone gives 1125 / 720 = 1.5625 and the tablet 1024 / 1280 =
// 0.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalerModes,
    testing::Values(
        ScalerCase{"ConstantPixelSize", 1334, 750, SM::ConstantPixelSize, MM::MatchWidthOrHeight, {800, 600}, 0, 2},
        ScalerCase{"MatchWidth", 1600, 1200, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {800, 600}, 0, 2},
        ScalerCase{"HalfwayIsLogSpace", 1600, 600, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {800, 600}, 0.5f,
                   1.41421354f},
        ScalerCase{"MatchHeight", 1600, 600, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {800, 600}, 1, 1},
        ScalerCase{"Expand", 1600, 600, SM::ScaleWithScreenSize, MM::Expand, {800, 600}, 0, 1},
        ScalerCase{"Shrink", 1600, 600, SM::ScaleWithScreenSize, MM::Shrink, {800, 600}, 0, 2},
        // A wide phone against 1280 x 720 matching height, and a tablet matching width.
        ScalerCase{"WidePhoneMatchingHeight", 2436, 1125, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {1280, 720},
                   1, 1.5625f},
        ScalerCase{"TabletMatchingWidth", 1024, 768, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {1280, 720}, 0,
                   0.8f},
        // No reference size: the factor stays as it was rather than becoming infinite.
        ScalerCase{"ZeroReferenceKeepsTheFactor", 1334, 750, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, {0, 0},
                   0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScaler, OnlyARootCanvasIsScaledAndDisablingGivesFactorOneBack) {
  Player player;
  Screen::SetResolution(1600, 1200);
  auto root = GameObject::New("root");
  auto rootCanvas = root->AddComponent<Canvas>();
  auto scaler = root->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = SM::ScaleWithScreenSize;
  // Passed on to the canvas by the scaler, as the check on rootCanvas shows.
  scaler->referencePixelsPerUnit = 50;
  auto nested = GameObject::New("nested");
  auto nestedCanvas = nested->AddComponent<Canvas>();
  // Parenting makes this canvas a nested one, so the factor of 3 set on its scaler below must have
  // no effect.
  nested->transform()->SetParent(root->transform());
  auto nestedScaler = nested->AddComponent<CanvasScaler>();
  nestedScaler->scaleFactor = 3;
  player.Step();
  // The reference resolution is left at its default, 800 wide: 1600 / 800 = 2.
  EXPECT_FLOAT_EQ(rootCanvas->scaleFactor(), 2);
  EXPECT_FLOAT_EQ(rootCanvas->referencePixelsPerUnit, 50);
  EXPECT_FLOAT_EQ(nestedCanvas->scaleFactor(), 1);
  // The factor must not stay at 2 once nothing maintains it.
  scaler->SetEnabled(false);
  player.Step();
  EXPECT_FLOAT_EQ(rootCanvas->scaleFactor(), 1);
}

TEST(CanvasScaler, AnchorsUnderAScaledCanvasFollowTheScreenInPixels) {
  Player player;
  Screen::SetResolution(1334, 750);
  auto go = GameObject::New("canvas");
  auto canvas = go->AddComponent<Canvas>();
  auto scaler = go->AddComponent<CanvasScaler>();
  // The mode is left at its default, which uses this factor directly: 1334 x 750 pixels become 667
  // x 375 canvas units.
  scaler->scaleFactor = 2;
  // Stretched over the canvas, 10 units in from every edge; and a 100 x 50 box in the top-right.
  auto panel = GameObject::New("panel")->AddComponent<RectTransform>();
  panel->SetParent(canvas->transform());
  panel->SetAnchorMin({0, 0});
  panel->SetAnchorMax({1, 1});
  // Offsets are in canvas units, so 10 units come out as 20 pixels on the screen.
  panel->SetOffsetMin({10, 10});
  panel->SetOffsetMax({-10, -10});
  auto badge = GameObject::New("badge")->AddComponent<RectTransform>();
  badge->SetParent(canvas->transform());
  badge->SetAnchorMin({1, 1});
  badge->SetAnchorMax({1, 1});
  // With anchors and pivot all at the top right, the box touches that corner and grows left and
  // down from it.
  badge->SetPivot({1, 1});
  badge->SetSizeDelta({100, 50});
  // The factor has to reach the canvas before corners are read, as they depend on its scale.
  player.Step();
  EXPECT_FLOAT_EQ(canvas->rectTransform()->rect().width, 667);
  EXPECT_FLOAT_EQ(canvas->rectTransform()->rect().height, 375);
  std::array<Vector3, 4> c{};
  panel->GetWorldCorners(c);
  // World corners are in screen pixels; index 0 is the bottom left and index 2 the top right. The
  // inset of 20 gives 1334 - 20 = 1314 and 750 - 20 = 730 at the far corner.
  EXPECT_NEAR(c[0].x, 20, 1e-3f);
  EXPECT_NEAR(c[0].y, 20, 1e-3f);
  EXPECT_NEAR(c[2].x, 1314, 1e-3f);
  EXPECT_NEAR(c[2].y, 730, 1e-3f);
  badge->GetWorldCorners(c);
  // 100 x 50 units cover 200 x 100 pixels at factor 2.
  EXPECT_NEAR(c[0].x, 1334 - 200, 1e-3f);
  EXPECT_NEAR(c[0].y, 750 - 100, 1e-3f);
  EXPECT_NEAR(c[2].x, 1334, 1e-3f);
  EXPECT_NEAR(c[2].y, 750, 1e-3f);
}

}  // namespace
