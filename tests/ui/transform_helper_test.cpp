// TransformHelper: one axis set, added or read with the others kept (both forms), sizes that
// respect stretching anchors, insets, the rect-transform check, the hierarchy helpers with their
// error lines, the UI setters and the tween shortcuts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/NullReferenceError.h"
#include "engine/Player.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/CaptureLog.h"
#include "ui/controls/TransformHelper.h"
#include "ui/settings/UiSettings.h"

using namespace engine;
using ui::TransformHelper;

namespace {

struct Helper : testing::Test {
  Player player;
  std::shared_ptr<reelhost::test::CaptureLog> log = std::make_shared<reelhost::test::CaptureLog>();
  void SetUp() override { Debug::SetLogHandler(log); }
  void TearDown() override { Debug::SetLogHandler(nullptr); }
  size_t Errors(std::string_view text) const { return log->CountContaining(text); }
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(Helper, AxisSettersAddersAndGettersKeepTheOtherComponents) {
  auto go = GameObject::New("plain");
  Transform* t = go->transform().get();
  t->SetLocalPosition({1, 2, 3});
  TransformHelper::AddLocalZ(t, 1);
  EXPECT_EQ(t->localPosition(), (Vector3{1, 2, 4}));
  TransformHelper::AddLocalX(go.get(), 2);
  TransformHelper::SetLocalY(go.get(), -5);
  EXPECT_EQ(t->localPosition(), (Vector3{3, -5, 4}));
  TransformHelper::SetLocalXY(t, 7, 8);
  EXPECT_EQ(t->localPosition(), (Vector3{7, 8, 4}));
  EXPECT_EQ(TransformHelper::GetLocalZ(go.get()), 4);
  TransformHelper::SetLocalPosition(go.get(), 0, 0, 0);
  EXPECT_EQ(TransformHelper::GetLocalX(t), 0);

  // World position under a moved, scaled parent.
  auto parent = GameObject::New("parent");
  parent->transform()->SetLocalPosition({100, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  t->SetParent(parent->transform());
  TransformHelper::SetPositionX(t, 110);
  ExpectNear(t->localPosition(), {5, 0, 0});
  TransformHelper::SetPositionY(go.get(), 20);
  ExpectNear(TransformHelper::GetPosition(t), {110, 20, 0});
  TransformHelper::SetPosition(go.get(), 0, 0, 6);
  EXPECT_NEAR(TransformHelper::GetPositionZ(go.get()), 6, 1e-4f);
  EXPECT_NEAR(TransformHelper::GetPositionX(t), 0, 1e-4f);

  TransformHelper::SetScale(t, 3);
  EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3}));
  TransformHelper::SetScaleY(go.get(), 0.5f);
  EXPECT_EQ(t->localScale(), (Vector3{3, 0.5f, 3}));
  TransformHelper::SetLocalScale(t, 1, 2, 3);
  EXPECT_EQ(TransformHelper::GetScaleZ(go.get()), 3);

  TransformHelper::SetRotationZ(t, 90);
  TransformHelper::SetRotationX(go.get(), 30);
  EXPECT_NEAR(TransformHelper::GetRotationZ(t), 90, 1e-3f);
  EXPECT_NEAR(TransformHelper::GetRotationX(go.get()), 30, 1e-3f);
  EXPECT_NEAR(TransformHelper::GetRotationY(t), 0, 1e-3f);
}

TEST_F(Helper, RectOperationsOnAPlainTransformLogAndChangeNothing) {
  auto go = GameObject::New("plain");
  Transform* t = go->transform().get();
  t->SetLocalPosition({1, 2, 3});
  TransformHelper::SetAnchoredX(t, 50);
  TransformHelper::AddAnchoredY(go.get(), 5);
  TransformHelper::SetAnchors(t, 0, 0, 1, 1);
  TransformHelper::SetPivot(go.get(), 0, 0);
  EXPECT_EQ(TransformHelper::GetAnchoredX(t), 0);
  EXPECT_EQ(TransformHelper::GetPivotY(static_cast<Transform*>(nullptr)), 0);
  EXPECT_EQ(t->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(Errors(ui::settings::kHelperNotRectTransform), 6u);
  EXPECT_EQ(TransformHelper::GetWidth(go.get()), 0);
  EXPECT_EQ(TransformHelper::GetHeight(static_cast<RectTransform*>(nullptr)), 0);
  EXPECT_THROW(TransformHelper::SetWidth(go.get(), 10), NullReferenceError);
  EXPECT_THROW(TransformHelper::SetLocalX(static_cast<Transform*>(nullptr), 1), NullReferenceError);
  EXPECT_THROW(TransformHelper::SetLeft(nullptr, 1), NullReferenceError);
}

TEST_F(Helper, RectOperationsOnARectTransform) {
  auto go = GameObject::New("ui");
  auto rt = go->AddComponent<RectTransform>();
  Transform* t = rt.get();
  TransformHelper::SetAnchoredPosition(t, 10, 20);
  TransformHelper::AddAnchoredX(go.get(), 5);
  TransformHelper::SetAnchoredY(t, -4);
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{15, -4}));
  EXPECT_EQ(TransformHelper::GetAnchoredX(go.get()), 15);
  TransformHelper::SetAnchors(go.get(), 0.1f, 0.2f, 0.9f, 0.8f);
  TransformHelper::SetAnchorMaxY(t, 1);
  EXPECT_EQ(rt->anchorMin(), (Vector2{0.1f, 0.2f}));
  EXPECT_EQ(rt->anchorMax(), (Vector2{0.9f, 1}));
  EXPECT_EQ(TransformHelper::GetAnchorMinY(t), 0.2f);
  EXPECT_EQ(TransformHelper::GetAnchorMaxX(go.get()), 0.9f);
  TransformHelper::SetPivotX(t, 0);
  EXPECT_EQ(rt->pivot(), (Vector2{0, 0.5f}));
  EXPECT_EQ(Errors(ui::settings::kHelperNotRectTransform), 0u);
}

TEST_F(Helper, SizesEndUpAsAskedWhetherOrNotTheAnchorsStretch) {
  auto parent = GameObject::New("parent")->AddComponent<RectTransform>();
  parent->SetSizeDelta({400, 300});
  auto child = GameObject::New("child")->AddComponent<RectTransform>();
  child->SetParent(parent);
  child->SetAnchorMin({0, 0.5f});
  child->SetAnchorMax({1, 0.5f});
  TransformHelper::SetSize(child.get(), 100, 50);
  EXPECT_EQ(child->sizeDelta(), (Vector2{-300, 50}));
  EXPECT_EQ(child->rect().width, 100);
  EXPECT_EQ(child->rect().height, 50);
  TransformHelper::SetHeight(child->gameObject().get(), 80);
  EXPECT_EQ(TransformHelper::GetWidth(child.get()), 100);
  EXPECT_EQ(TransformHelper::GetHeight(child->gameObject().get()), 80);
  TransformHelper::SetWidth(child.get(), 250);
  EXPECT_EQ(child->rect().width, 250);
  // Without a rect-transform parent the anchors give nothing.
  auto lone = GameObject::New("lone")->AddComponent<RectTransform>();
  lone->SetAnchorMin({0, 0});
  lone->SetAnchorMax({1, 1});
  TransformHelper::SetSize(lone.get(), 30, 40);
  EXPECT_EQ(lone->sizeDelta(), (Vector2{30, 40}));
}

TEST_F(Helper, InsetsSetOneComponentOfAnOffset) {
  auto parent = GameObject::New("parent")->AddComponent<RectTransform>();
  auto child = GameObject::New("child")->AddComponent<RectTransform>();
  child->SetParent(parent);
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  child->SetOffsetMin({1, 2});
  child->SetOffsetMax({-3, -4});
  TransformHelper::SetRight(child.get(), 10);
  EXPECT_EQ(child->offsetMax(), (Vector2{-10, -4}));
  TransformHelper::SetTop(child.get(), 7);
  EXPECT_EQ(child->offsetMax(), (Vector2{-10, -7}));
  TransformHelper::SetLeft(child.get(), 5);
  TransformHelper::SetBottom(child.get(), 6);
  EXPECT_EQ(child->offsetMin(), (Vector2{5, 6}));
  EXPECT_EQ(child->offsetMax(), (Vector2{-10, -7}));
}

TEST_F(Helper, GetChildAtAnswersNullOutsideTheChildren) {
  auto parent = GameObject::New("parent");
  auto a = GameObject::New("a");
  a->transform()->SetParent(parent->transform());
  EXPECT_EQ(TransformHelper::GetChildAt(parent->transform().get(), 0).get(), a->transform().get());
  EXPECT_FALSE(TransformHelper::GetChildAt(parent->transform().get(), 1));
  EXPECT_FALSE(TransformHelper::GetChildAt(parent->transform().get(), -1));
  EXPECT_FALSE(TransformHelper::GetChildAt(nullptr, 0));
}

TEST_F(Helper, SetParentChecksEachSideAndKeepsTheWorldPositionWhenAsked) {
  auto parent = GameObject::New("parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  auto child = GameObject::New("child");
  child->transform()->SetLocalPosition({1, 0, 0});
  TransformHelper::SetParent(child.get(), parent.get(), true);
  EXPECT_EQ(child->transform()->parent().get(), parent->transform().get());
  ExpectNear(child->transform()->localPosition(), {-9, 0, 0});
  TransformHelper::SetParent(child->transform().get(), static_cast<Transform*>(nullptr), false);
  EXPECT_FALSE(child->transform()->parent());  // a missing parent transform: the scene root
  TransformHelper::SetParent(child->transform().get(), parent->transform().get(), false);
  ExpectNear(child->transform()->localPosition(), {-9, 0, 0});

  TransformHelper::SetParent(static_cast<const GameObject*>(nullptr), parent->transform().get(), true);
  TransformHelper::SetParent(static_cast<const GameObject*>(nullptr), parent.get(), true);
  TransformHelper::SetParent(static_cast<Transform*>(nullptr), parent.get(), true);
  TransformHelper::SetParent(static_cast<Transform*>(nullptr), parent->transform().get(), true);
  TransformHelper::SetParent(child.get(), static_cast<const GameObject*>(nullptr), true);
  EXPECT_EQ(Errors(ui::settings::kHelperMissingChildObject), 2u);
  EXPECT_EQ(Errors(ui::settings::kHelperMissingChildTransform), 2u);
  EXPECT_EQ(Errors(ui::settings::kHelperMissingParentObject), 1u);
  EXPECT_EQ(child->transform()->parent().get(), parent->transform().get());  // unchanged
}

TEST_F(Helper, SetActiveNumberTextAndAlpha) {
  auto go = GameObject::New("label");
  auto text = go->AddComponent<Text>();
  auto image = go->AddComponent<Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  TransformHelper::SetAlpha(image.get(), 0.25f);
  EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
  TransformHelper::SetNumberText(text.get(), -1234567);
  EXPECT_EQ(text->text, "-1234567");
  TransformHelper::SetActive(text.get(), false);
  EXPECT_FALSE(go->activeSelf());
  TransformHelper::SetActive(image.get(), true);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_THROW(TransformHelper::SetAlpha(nullptr, 1), NullReferenceError);
}

// ---- tween shortcuts ----

TEST_F(Helper, TweenShortcutsEndAtTheirTargetsKeepingTheOtherComponents) {
  Application::SetTargetFrameRate(10);
  auto go = GameObject::New("tweened");
  auto rt = go->AddComponent<RectTransform>();
  rt->SetSizeDelta({100, 40});
  auto image = go->AddComponent<Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  auto text = GameObject::New("label")->AddComponent<Text>();
  ASSERT_TRUE(TransformHelper::TweenScaleXY(rt.get(), 2, 3, 0.5f));
  TransformHelper::TweenWidth(rt.get(), 300, 0.5f, false);
  TransformHelper::TweenAlpha(image.get(), 0.25f, 0.5f);
  TransformHelper::TweenText(text.get(), "WIN", 0.5f);
  for (int i = 0; i < 10; ++i) player.Step();
  ExpectNear(rt->localScale(), {2, 3, 0});
  EXPECT_EQ(rt->sizeDelta(), (Vector2{300, 40}));
  EXPECT_NEAR(image->color.a, 0.25f, 1e-5f);
  EXPECT_NEAR(image->color.g, 0.4f, 1e-5f);
  EXPECT_EQ(text->text, "WIN");
  TransformHelper::TweenHeight(rt.get(), 80, 0.2f, true);
  TransformHelper::TweenSize(rt.get(), 10, 20, 0.2f)->Kill(false);  // the returned tween chains
  for (int i = 0; i < 4; ++i) player.Step();
  EXPECT_EQ(rt->sizeDelta(), (Vector2{300, 80}));
}

TEST_F(Helper, PunchesAndShakesComeBackToWhereTheyStarted) {
  Application::SetTargetFrameRate(10);
  auto t = GameObject::New("punched")->transform();
  t->SetLocalPosition({1, 2, 3});
  TransformHelper::PunchX(t.get(), 5, 0.5f, 10, 1, false);
  TransformHelper::PunchScaleXY(t.get(), 0.5f, 0.5f, 0.5f, 10, 1);
  player.Step();
  player.Step();
  EXPECT_NE(t->localPosition().x, 1.0f);  // out along x only
  EXPECT_EQ(t->localPosition().y, 2.0f);
  for (int i = 0; i < 10; ++i) player.Step();
  ExpectNear(t->localPosition(), {1, 2, 3});
  ExpectNear(t->localScale(), {1, 1, 1});
  TransformHelper::ShakeScaleXY(t.get(), 0.3f, 0.3f, 0.5f, 10, 90, true);
  for (int i = 0; i < 10; ++i) player.Step();
  ExpectNear(t->localScale(), {1, 1, 1});
}

TEST_F(Helper, TweenShortcutsWithoutAnObjectThrow) {
  EXPECT_THROW(TransformHelper::PunchY(nullptr, 1, 1, 10, 1, false), NullReferenceError);
  EXPECT_THROW(TransformHelper::TweenWidth(nullptr, 1, 1, false), NullReferenceError);
  EXPECT_THROW(TransformHelper::TweenAlpha(nullptr, 1, 1), NullReferenceError);
  EXPECT_THROW(TransformHelper::TweenText(nullptr, "x", 1), NullReferenceError);
}

}  // namespace

