// The small UI components: greying a control, restyling a toggle's label, the support object
// made once, clearing a trail, destroying an object, the debug lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Player.h"
#include "engine/TrailRenderer.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"
#include "ui/UiTypes.h"
#include "ui/controls/GrayToggle.h"
#include "ui/controls/NamedPrefabLoader.h"
#include "ui/controls/SmallComponents.h"
#include "ui/controls/ToggleStyleSwitcher.h"
#include "ui/settings/UiSettings.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

struct GrayScene {
  GrayScene() {
    root = GameObject::New("Control");
    button = root->AddComponent<Button>();
    face = root->AddComponent<Image>();
    auto child = GameObject::New("Label");
    child->transform()->SetParent(root->transform());
    label = child->AddComponent<Text>();
    auto hidden = GameObject::New("Hidden");
    hidden->transform()->SetParent(root->transform());
    hiddenImage = hidden->AddComponent<Image>();
    hidden->SetActive(false);
    gray = root->AddComponent<ui::GrayToggle>();
    gray->GrayMaterial = grey;
  }
  Player player;
  std::shared_ptr<Material> grey = std::make_shared<Material>("Grey", true);
  Ref<GameObject> root;
  Ref<Button> button;
  Ref<Image> face, hiddenImage;
  Ref<Text> label;
  Ref<ui::GrayToggle> gray;
};

TEST(GrayToggle, ASwitchOffBeforeStartWaitsForStartThenGreysTheActiveGraphics) {
  GrayScene s;
  s.gray->SetEnabled(false);
  EXPECT_TRUE(s.button->enabled());
  EXPECT_EQ(s.face->material(), Graphic::defaultGraphicMaterial());
  s.player.Step();  // Start
  EXPECT_FALSE(s.button->enabled());
  EXPECT_EQ(s.face->material(), s.grey);
  EXPECT_EQ(s.label->material(), s.grey);
  EXPECT_EQ(s.hiddenImage->material(), Graphic::defaultGraphicMaterial()) << "inactive at Start: not collected";
  EXPECT_EQ(s.gray->Graphics.size(), 2u);
  s.gray->SetEnabled(true);
  EXPECT_TRUE(s.button->enabled());
  EXPECT_EQ(s.face->material(), Graphic::defaultGraphicMaterial());
}

TEST(GrayToggle, SwitchingOnAnEnabledControlChangesNoMaterial) {
  GrayScene s;
  s.player.Step();
  auto custom = std::make_shared<Material>("Custom");
  s.face->SetMaterial(custom);
  s.gray->SetEnabled(true);
  EXPECT_EQ(s.face->material(), custom);
  EXPECT_TRUE(s.gray->WantedEnabled);
}

TEST(GrayToggle, WithoutAControlTheLookStillFollows) {
  Player player;
  auto go = GameObject::New("Picture");
  auto image = go->AddComponent<Image>();
  auto gray = go->AddComponent<ui::GrayToggle>();
  auto grey = std::make_shared<Material>("Grey", true);
  gray->GrayMaterial = grey;
  player.Step();
  EXPECT_FALSE(gray->ControlledBehaviour);
  gray->SetEnabled(false);
  EXPECT_EQ(image->material(), grey);
}

TEST(ToggleStyleSwitcher, ColoursAndSizesFollowTheToggleAndSizeZeroKeepsTheSize) {
  Player player;
  auto go = GameObject::New("Tab");
  auto toggle = go->AddComponent<Toggle>();
  auto label = GameObject::New("Label")->AddComponent<Text>();
  label->fontSize = 20;
  auto style = go->AddComponent<ui::ToggleStyleSwitcher>();
  style->Label = label;
  style->OnFontSize = 30;
  style->OffFontSize = 0;
  toggle->SetIsOnWithoutNotify(true);
  player.Step();  // Start applies the current state
  EXPECT_EQ(label->color, Color::Red());
  EXPECT_EQ(label->fontSize, 30);
  toggle->SetIsOn(false);
  EXPECT_EQ(label->color, Color::White());
  EXPECT_EQ(label->fontSize, 30) << "an off size of 0 leaves the size alone";
  style->OnFontSize = -1;
  style->OffFontSize = 12;
  toggle->SetIsOn(true);
  EXPECT_EQ(label->fontSize, 30);
  toggle->SetIsOn(false);
  EXPECT_EQ(label->fontSize, 12);
  Object::DestroyImmediate(style.get());
  toggle->SetIsOn(true);  // the listener went with the switcher
  EXPECT_EQ(label->color, Color::White());
}

class NamedPrefabLoaderTest : public ::testing::Test {
 protected:
  NamedPrefabLoaderTest() {
    player.application().dataPath = dir.path.string();
    fs::path file = dir.path / "Resources" / (std::string(ui::settings::kNamedPrefabResourcePath) + ".prefab");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"name": "Support", "components": [{"type": "TrailRenderer"}]})";
  }
  int CopiesNamed(std::string_view name) {
    int n = 0;
    for (const auto& go : player.RootObjects(player.scenes().active.handle))
      if (go->name() == name) ++n;
    return n;
  }
  reelhost::test::TempDir dir;
  Player player;
};

TEST_F(NamedPrefabLoaderTest, ASecondLoaderMakesNoSecondCopy) {
  const std::string name(ui::settings::kNamedPrefabObjectName);
  GameObject::New("A")->AddComponent<ui::NamedPrefabLoader>();
  EXPECT_EQ(CopiesNamed(name), 1);
  auto copy = GameObject::Find(name);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->GetComponent<TrailRenderer>());
  GameObject::New("B")->AddComponent<ui::NamedPrefabLoader>();
  EXPECT_EQ(CopiesNamed(name), 1);
}

TEST_F(NamedPrefabLoaderTest, APreviewOwnerLeavesTheCopyInactiveAndItIsStillMadeOnlyOnce) {
  const std::string name(ui::settings::kNamedPrefabObjectName);
  auto owner = GameObject::New(std::string(ui::settings::kNamedPrefabInactiveOwner));
  auto loader = owner->AddComponent<ui::NamedPrefabLoader>();
  EXPECT_EQ(CopiesNamed(name), 1);
  EXPECT_FALSE(GameObject::Find(name)) << "the copy is inactive";
  GameObject::New("Later")->AddComponent<ui::NamedPrefabLoader>();
  loader->Load();
  EXPECT_EQ(CopiesNamed(name), 1) << "an inactive copy is found again, not made anew";
}

TEST_F(NamedPrefabLoaderTest, AMissingResourceMakesNothing) {
  fs::remove_all(dir.path / "Resources");
  reelhost::test::CaptureScope capture;
  auto loader = GameObject::New("A")->AddComponent<ui::NamedPrefabLoader>();
  EXPECT_FALSE(loader->Load());
  EXPECT_EQ(CopiesNamed(ui::settings::kNamedPrefabObjectName), 0);
}

TEST(SmallComponents, TrailClearerClearsOnEnableAndSelfDestroyerGoesAtOnce) {
  Player player;
  auto comet = GameObject::New("Comet");
  auto trail = comet->AddComponent<TrailRenderer>();
  for (int i = 0; i < 3; ++i) {
    comet->transform()->SetPosition({static_cast<float>(i), 0, 0});
    player.Step();
  }
  ASSERT_EQ(trail->positionCount(), 3);
  auto clearer = comet->AddComponent<ui::TrailClearer>();  // no trail yet: nothing to clear
  clearer->Trail = trail;
  clearer->SetEnabled(false);
  clearer->SetEnabled(true);
  EXPECT_EQ(trail->positionCount(), 0);

  auto keep = GameObject::New("Keep")->AddComponent<ui::SelfDestroyer>();
  auto doomed = GameObject::New("Doomed");
  doomed->AddComponent<ui::SelfDestroyer>()->DestroyNow = true;
  player.Step();
  EXPECT_FALSE(doomed);
  EXPECT_TRUE(keep);
}

TEST(SmallComponents, DebugLogBehaviourWritesItsFiveLinesAndTypesAreAddedByName) {
  reelhost::test::CaptureScope capture;
  Player player;
  ui::RegisterUiComponentTypes();
  auto go = GameObject::New("Logged");
  ASSERT_TRUE(go->AddComponent("DebugLogBehaviour"));
  player.Step();
  go->SetActive(false);
  Object::DestroyImmediate(go.get());
  for (auto line : {ui::settings::kDebugLogAwake, ui::settings::kDebugLogEnable, ui::settings::kDebugLogStart,
                    ui::settings::kDebugLogDisable, ui::settings::kDebugLogDestroy})
    EXPECT_EQ(capture.log->CountContaining(line), 1u) << line;
  auto other = GameObject::New("Other");
  for (auto name : {"GrayToggle", "ToggleStyleSwitcher", "NamedPrefabLoader", "TrailClearer", "SelfDestroyer",
                    "EmptyBehaviour", "ScrollbarPageSnapper", "DragEventForwarder"})
    EXPECT_TRUE(other->AddComponent(name)) << name;
  ui::ObjectListHolder holder;
  EXPECT_TRUE(holder.Items.empty());
}

}  // namespace
