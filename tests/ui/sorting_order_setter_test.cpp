// Sorting orders: through a canvas (added when missing) or over the renderers of a tree, a
// child subtree with its own setter left alone, children added later picked up within a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CoreLuaClasses.h"
#include "core/utility/HostHooks.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "tests/support/LuaHostFixture.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/effects/SortingOrderSetter.h"

namespace {

using reelhost::test::LuaHostFixture;
using ui::SortingOrderSetter;

struct SortingOrders : ::testing::Test {
  std::unique_ptr<LuaHostFixture> f;
  void SetUp() override {
    ui::RegisterUiComponentTypes();
    core::HostHooks::subsystemClasses.Install(ui::RegisterUiClasses);
    f = std::make_unique<LuaHostFixture>();
  }
  void TearDown() override {
    f.reset();
    core::HostHooks::subsystemClasses.Reset();
  }
  static engine::Ref<engine::GameObject> Child(const std::string& name, const engine::Ref<engine::GameObject>& parent) {
    auto go = engine::GameObject::New(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }
  static engine::Ref<engine::Renderer> WithRenderer(const engine::Ref<engine::GameObject>& go) {
    return go->AddComponent<engine::MeshRenderer>();
  }
};

TEST_F(SortingOrders, ATreeGetsTheOrderExceptBelowAChildWithItsOwnSetter) {
  auto root = f->Inactive("Effect");
  auto own = WithRenderer(root);
  auto a = WithRenderer(Child("A", root));
  auto b = Child("B", root);  // no renderer: its children still get the order
  auto deep = Child("Deep", b)->AddComponent<engine::SkinnedMeshRenderer>();
  auto nested = Child("Nested", root);
  auto nestedRenderer = WithRenderer(nested);
  auto nestedChild = WithRenderer(Child("NestedChild", nested));
  auto nestedSetter = nested->AddComponent<SortingOrderSetter>();
  nestedSetter->Order = 7;
  auto setter = root->AddComponent<SortingOrderSetter>();
  setter->Order = 30;
  root->SetActive(true);
  f->player->Step();  // both start
  EXPECT_EQ(own->sortingOrder, 30);
  EXPECT_EQ(a->sortingOrder, 30);
  EXPECT_EQ(deep->sortingOrder, 30);
  EXPECT_EQ(nestedRenderer->sortingOrder, 7);
  EXPECT_EQ(nestedChild->sortingOrder, 7);
  EXPECT_EQ(setter->LastChildCount, 3);

  setter->SetOrder(-5);
  EXPECT_EQ(a->sortingOrder, -5);
  EXPECT_EQ(nestedChild->sortingOrder, 7);
}

TEST_F(SortingOrders, ChildrenAddedLaterGetTheOrderWithinAFrameAndFewerChangeNothing) {
  auto root = engine::GameObject::New("Effect");
  auto setter = root->AddComponent<SortingOrderSetter>();
  setter->Order = 12;
  f->player->Step();
  EXPECT_EQ(setter->LastChildCount, 0);
  auto later = WithRenderer(Child("Later", root));
  f->player->Step();
  EXPECT_EQ(later->sortingOrder, 12);
  EXPECT_EQ(setter->LastChildCount, 1);

  later->sortingOrder = 99;  // nothing new: nothing applied again
  f->player->Step();
  EXPECT_EQ(later->sortingOrder, 99);
  // A child below an existing child is not a new direct child.
  auto grandchild = WithRenderer(Child("Grandchild", later->gameObject()));
  f->player->Step();
  EXPECT_EQ(grandchild->sortingOrder, 0);
  engine::Object::DestroyImmediate(later->gameObject().get());
  f->player->Step();
  EXPECT_EQ(setter->LastChildCount, 1);  // fewer children change nothing
}

TEST_F(SortingOrders, AUiSetterAddsACanvasWithOverrideSortingAndLeavesRenderersAlone) {
  auto root = f->Inactive("Panel");
  auto renderer = WithRenderer(Child("Model", root));
  auto setter = root->AddComponent<SortingOrderSetter>();
  setter->IsUI = true;
  setter->Order = 4;
  root->SetActive(true);
  f->player->Step();
  auto canvas = root->GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->sortingOrder, 4);
  EXPECT_EQ(renderer->sortingOrder, 0);
  setter->SetOrder(9);
  EXPECT_EQ(root->GetComponents<engine::Canvas>().size(), 1u);  // the canvas is reused
  EXPECT_EQ(canvas->sortingOrder, 9);
  WithRenderer(Child("Later", root));
  f->player->Step();
  EXPECT_EQ(setter->LastChildCount, 1);  // a UI setter does not follow new children
}

TEST_F(SortingOrders, ScriptsAddASetterByNameAndSetItsOrder) {
  auto r = f->host->RunChunk(R"(
    local go = GameObject.New("Fx")
    local setter = go:AddComponent("SortingOrderSetter")
    setter.IsUI = true
    setter:SetOrder(21)
    setter.Order = 22
    setter:Apply()
    return setter.Order, setter.IsUI
  )");
  EXPECT_EQ(std::get<double>(r.at(0)), 22.0);
  EXPECT_EQ(std::get<bool>(r.at(1)), true);
  auto canvas = engine::GameObject::Find("Fx")->GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->sortingOrder, 22);
}

}  // namespace
