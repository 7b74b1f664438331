#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A 400 x 200 parent centred on its pivot: its rect runs from (-200, -100) to (200, 100).
Ref<RectTransform> Parent() {
  auto p = GameObject::New("parent")->AddComponent<RectTransform>();
  p->SetSizeDelta({400, 200});
  return p;
}

Ref<RectTransform> ChildOf(const Ref<RectTransform>& parent) {
  auto c = GameObject::New("child")->AddComponent<RectTransform>();
  c->SetParent(parent);
  return c;
}

struct Placement {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect rect;              // expected, relative to the child's pivot
  Vector3 localPosition;  // expected, in the parent's space
};

class Anchoring : public testing::TestWithParam<Placement> {};

TEST_P(Anchoring, PlacesTheRectInsideTheParent) {
  Player player;
  const auto& c = GetParam();
  auto child = ChildOf(Parent());
  child->SetAnchorMin(c.anchorMin);
  child->SetAnchorMax(c.anchorMax);
  child->SetPivot(c.pivot);
  child->SetAnchoredPosition(c.anchoredPosition);
  child->SetSizeDelta(c.sizeDelta);
  EXPECT_EQ(child->rect(), c.rect);
  ExpectNear(child->localPosition(), c.localPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Anchoring,
    testing::Values(
        Placement{"Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {100, 50}, {-50, -25, 100, 50}, {10, 5, 0}},
        Placement{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0, 30, 40}, {-190, -80, 0}},
        Placement{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 40}, {-30, -40, 30, 40}, {195, 95, 0}},
        // Stretched over the whole parent with 10 in from every side.
        Placement{"StretchWithInsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}, {0, 0, 0}},
        // Stretched horizontally, 60 high, hanging from the top edge.
        Placement{"TopStrip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {-200, -60, 400, 60}, {0, 100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransform, OffsetsMoveOneEdgeAndKeepTheOther) {
  Player player;
  auto child = ChildOf(Parent());
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  child->SetSizeDelta({0, 0});
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -40});
  EXPECT_EQ(child->rect().size(), (Vector2{360, 140}));
  EXPECT_EQ(child->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(child->offsetMax(), (Vector2{-30, -40}));
  // Lower left corner in the parent's space: (-200 + 10, -100 + 20).
  std::array<Vector3, 4> corners;
  child->GetLocalCorners(corners);
  ExpectNear(child->localPosition() + corners[0], {-190, -80, 0});
}

// Moving one edge keeps the other where it was, whatever the pivot.
TEST(RectTransform, OneOffsetLeavesTheOtherForAnyPivot) {
  Player player;
  for (Vector2 pivot : {Vector2{0, 0}, Vector2{1, 1}, Vector2{0.25f, 0.75f}}) {
    auto child = ChildOf(Parent());
    child->SetPivot(pivot);
    child->SetAnchorMin({0.1f, 0.2f});
    child->SetAnchorMax({0.6f, 0.9f});
    child->SetAnchoredPosition({7, -3});
    child->SetSizeDelta({20, 30});
    const Vector2 max = child->offsetMax(), min = child->offsetMin();
    child->SetOffsetMin({-15, 12});
    EXPECT_NEAR(child->offsetMin().x, -15, 1e-4f);
    EXPECT_NEAR(child->offsetMin().y, 12, 1e-4f);
    EXPECT_NEAR(child->offsetMax().x, max.x, 1e-4f) << pivot.x;
    EXPECT_NEAR(child->offsetMax().y, max.y, 1e-4f) << pivot.y;
    child->SetOffsetMin(min);
    child->SetOffsetMax({25, -8});
    EXPECT_NEAR(child->offsetMin().x, min.x, 1e-4f) << pivot.x;
    EXPECT_NEAR(child->offsetMin().y, min.y, 1e-4f) << pivot.y;
    EXPECT_NEAR(child->offsetMax().x, 25, 1e-4f);
    EXPECT_NEAR(child->offsetMax().y, -8, 1e-4f);
    EXPECT_EQ(child->pivot(), pivot) << "the pivot is not moved";
  }
}

TEST(RectTransform, SizeWithCurrentAnchorsGivesTheSizeWhetherOrNotTheAnchorsStretch) {
  Player player;
  auto child = ChildOf(Parent());
  child->SetAnchorMin({0, 0.5f});
  child->SetAnchorMax({1, 0.5f});
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
  EXPECT_EQ(child->sizeDelta(), (Vector2{-300, 50}));
  EXPECT_EQ(child->rect().size(), (Vector2{100, 50}));
}

TEST(RectTransform, InsetFromAParentEdgeAnchorsToThatEdge) {
  Player player;
  auto child = ChildOf(Parent());
  child->SetPivot({0.5f, 0.5f});
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 40);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 60);
  std::array<Vector3, 4> w;
  child->GetWorldCorners(w);
  ExpectNear(w[1], {-195, 90, 0});  // top left: 5 in from the left, 10 down from the top
  ExpectNear(w[3], {-135, 50, 0});  // bottom right
}

TEST(RectTransform, ChildrenFollowTheirParentsResize) {
  Player player;
  auto parent = Parent();
  auto child = ChildOf(parent);
  child->SetAnchorMin({1, 1});
  child->SetAnchorMax({1, 1});
  child->SetAnchoredPosition({-10, -10});
  parent->SetSizeDelta({800, 200});
  ExpectNear(child->localPosition(), {390, 90, 0});
}

TEST(RectTransform, WorldCornersFollowRotationAndScale) {
  Player player;
  auto parent = Parent();
  parent->SetLocalPosition({100, 50, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  parent->SetLocalScale({2, 2, 1});
  auto child = ChildOf(parent);
  child->SetSizeDelta({10, 4});
  std::array<Vector3, 4> w;
  child->GetWorldCorners(w);
  // Bottom left (-5, -2) scaled to (-10, -4), turned a quarter left to (4, -10), then moved.
  ExpectNear(w[0], {104, 40, 0});
  ExpectNear(w[2], {96, 60, 0});
}

TEST(RectTransform, ReplacesThePlainTransformInPlace) {
  Player player;
  auto root = GameObject::New("root");
  auto middle = GameObject::New("middle");
  auto leaf = GameObject::New("leaf");
  GameObject::New("sibling")->transform()->SetParent(root->transform());
  middle->transform()->SetParent(root->transform());
  leaf->transform()->SetParent(middle->transform());
  middle->transform()->SetLocalPosition({3, 4, 5});
  middle->transform()->SetSiblingIndex(0);
  auto old = middle->transform();
  auto rect = middle->AddComponent<RectTransform>();
  EXPECT_FALSE(old);  // the plain transform is gone
  EXPECT_EQ(middle->transform().get(), rect.get());
  EXPECT_EQ(rect->parent().get(), root->transform().get());
  EXPECT_EQ(rect->GetSiblingIndex(), 0);
  EXPECT_EQ(leaf->transform()->parent().get(), rect.get());
  ExpectNear(rect->localPosition(), {3, 4, 5});
  EXPECT_EQ(middle->AddComponent<RectTransform>().get(), rect.get());  // a second add gives the same one
  EXPECT_EQ(middle->GetComponent("Transform").get(), rect.get());
}

TEST(Transform, EulerAnglesRoundTripThroughTheRotation) {
  for (Vector3 e : {Vector3{0, 0, 0}, Vector3{10, 20, 30}, Vector3{0, 0, 270}, Vector3{45, 300, 15}}) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    ExpectNear(back, e, 1e-3f);
  }
  // The engine's order: z first, then x, then y.
  ExpectNear(Quaternion::Euler({90, 0, 90}) * Vector3{1, 0, 0}, {0, 0, 1});
}

TEST(Transform, SetParentKeepsWorldPlacementWhenAsked) {
  Player player;
  auto parent = GameObject::New("p");
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  parent->transform()->SetLocalEulerAngles({0, 0, 90});
  auto a = GameObject::New("a");
  auto b = GameObject::New("b");
  a->transform()->SetLocalPosition({1, 2, 3});
  b->transform()->SetLocalPosition({1, 2, 3});
  a->transform()->SetParent(parent->transform(), true);
  b->transform()->SetParent(parent->transform(), false);
  ExpectNear(a->transform()->position(), {1, 2, 3});
  ExpectNear(a->transform()->lossyScale(), {1, 1, 1});
  ExpectNear(b->transform()->localPosition(), {1, 2, 3});
  ExpectNear(b->transform()->position(), {6, 2, 6});  // (1, 2) turned to (-2, 1), doubled, moved
  ExpectNear(parent->transform()->InverseTransformPoint(b->transform()->position()), {1, 2, 3});
}

TEST(Prefab, ARectMakesAUiObjectWithItsPlacement) {
  Player player;
  auto prefab = Prefab::Parse(R"({"name": "Panel", "rect": {"sizeDelta": [400, 200]},
    "children": [{"name": "Bar", "position": [0, 0, 7],
                  "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 60]}}]})",
                              "panel");
  auto go = Instantiate(prefab);
  auto bar = std::dynamic_pointer_cast<RectTransform>(go->transform()->Find("Bar").lock());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->rect(), (Rect{-200, -60, 400, 60}));
  ExpectNear(bar->localPosition(), {0, 100, 7});
  auto copy = Instantiate(go);
  auto copied = std::dynamic_pointer_cast<RectTransform>(copy->transform()->Find("Bar").lock());
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->anchorMin(), (Vector2{0, 1}));
  EXPECT_EQ(copied->rect(), bar->rect());
  EXPECT_THROW(Prefab::Parse(R"({"rect": {"pivot": [1]}})", "bad"), PrefabFormatError);
}

}  // namespace
