#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Handheld.h"
#include "engine/Player.h"
#include "engine/SerializedField.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Image.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

using namespace engine;
using reelhost::test::CaptureScope;
using reelhost::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string>* g_events = nullptr;

// A component with one field of each kind; notes its lifecycle with its object's name.
class Probe : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "PrefabProbe";
  std::string_view TypeName() const override { return kTypeName; }
  bool flag = false;
  int count = 0;
  std::string label;
  Ref<GameObject> target;
  Ref<Component> buddy;
  std::shared_ptr<Sprite> icon;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }

 private:
  void Note(const char* what) {
    if (g_events) g_events->push_back(gameObject()->name() + "." + what + (target ? "->" + target->name() : ""));
  }
};

void RegisterProbe() {
  auto& r = TypeRegistry::Instance();
  if (r.Find(Probe::kTypeName)) return;
  r.Register<Probe>(std::string(Probe::kTypeName));
  r.AddField(Probe::kTypeName, MakeField("flag", &Probe::flag));
  r.AddField(Probe::kTypeName, MakeField("count", &Probe::count));
  r.AddField(Probe::kTypeName, MakeField("label", &Probe::label));
  r.AddField(Probe::kTypeName, MakeField("target", &Probe::target));
  r.AddField(Probe::kTypeName, MakeField("buddy", &Probe::buddy));
  r.AddField(Probe::kTypeName, MakeField("icon", &Probe::icon));
}

constexpr const char* kPanel = R"({
  "name": "Panel", "position": [1, 2, 3],
  "components": [{"type": "PrefabProbe", "fields": {"flag": true, "count": 7, "label": "root",
                  "target": {"object": "Body/Coin"}, "buddy": {"object": "Body", "component": "PrefabProbe"},
                  "icon": {"asset": "common/coin.png"}}}],
  "children": [
    {"name": "Body", "components": [{"type": "PrefabProbe", "fields": {"label": "body", "target": {"object": ""}}},
                                    {"type": "NoSuchComponent"}],
     "children": [{"name": "Coin", "active": false, "scale": [2, 2, 2],
                   "components": [{"type": "PrefabProbe", "fields": {"colour": "red", "count": "three"}}]}]}
  ]})";

class PrefabTest : public ::testing::Test {
 protected:
  PrefabTest() {
    RegisterProbe();
    g_events = &events;
    player.application().dataPath = dir.path.string();
    fs::create_directories(dir.path / "Resources" / "common");
    Texture2D tex(4, 2);
    std::ofstream(dir.path / "Resources" / "common" / "coin.png", std::ios::binary) << tex.EncodeToPNG();
  }
  ~PrefabTest() override {
    g_events = nullptr;
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
  }
  TempDir dir;
  Player player;
  std::vector<std::string> events;
  CaptureScope capture;
};

TEST_F(PrefabTest, UnknownComponentsAndFieldsAreOneErrorLineEachAndTheRestLoads) {
  auto prefab = Prefab::Parse(kPanel, "panel");
  ASSERT_EQ(prefab->errors().size(), 3u);
  EXPECT_NE(prefab->errors()[0].find("Prefab 'panel': unknown component 'NoSuchComponent' on 'Body'"), std::string::npos);
  EXPECT_NE(prefab->errors()[1].find("unknown field 'PrefabProbe.colour' on 'Body/Coin'"), std::string::npos);
  EXPECT_NE(prefab->errors()[2].find("field 'PrefabProbe.count' on 'Body/Coin' needs a number"), std::string::npos);
  EXPECT_EQ(capture.log->CountContaining("Prefab 'panel'"), 3u);
  EXPECT_EQ(prefab->root().children.at(0).components.size(), 1u);
  EXPECT_EQ(Prefab::ReferencedAssets(kPanel), std::vector<std::string>{"common/coin.png"});
}

TEST_F(PrefabTest, InstantiateMakesTheWholeTreeBeforeAnythingWakesAndWiresReferencesToTheCopy) {
  auto prefab = Prefab::Parse(kPanel, "panel");
  auto go = Instantiate(prefab);
  EXPECT_EQ(go->name(), "Panel(Clone)");
  // Parents first; each one's references already point into the copy when it wakes.
  EXPECT_EQ(events, (std::vector<std::string>{"Panel(Clone).Awake->Coin", "Panel(Clone).OnEnable->Coin",
                                               "Body.Awake->Panel(Clone)", "Body.OnEnable->Panel(Clone)"}));
  auto probe = go->GetComponent<Probe>();
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->count, 7);
  EXPECT_EQ(probe->label, "root");
  auto coin = go->transform()->Find("Body/Coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(probe->target.get(), coin->gameObject().get());
  EXPECT_FALSE(coin->gameObject()->activeSelf());
  EXPECT_EQ(coin->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 2, 3}));
  auto body = go->transform()->Find("Body")->gameObject();
  EXPECT_EQ(probe->buddy.get(), body->GetComponent<Probe>().get());
  ASSERT_TRUE(probe->icon);
  EXPECT_EQ(probe->icon->texture()->width(), 4);

  // A second instance is independent of the first and of the prefab.
  auto other = Instantiate(prefab);
  other->GetComponent<Probe>()->label = "changed";
  EXPECT_EQ(probe->label, "root");
  EXPECT_NE(other->GetComponent<Probe>()->target.get(), probe->target.get());
  EXPECT_EQ(other->GetComponent<Probe>()->icon, probe->icon);  // assets are shared
}

TEST_F(PrefabTest, InstantiateOfALiveObjectCopiesFieldsAndPointsInnerReferencesAtTheCopies) {
  auto go = Instantiate(Prefab::Parse(kPanel, "panel"));
  events.clear();
  auto outside = GameObject::New("Outside");
  go->GetComponent<Probe>()->label = "live";
  go->transform()->Find("Body")->gameObject()->GetComponent<Probe>()->target = outside;
  auto copy = Instantiate(go);
  EXPECT_EQ(copy->name(), "Panel(Clone)(Clone)");
  auto probe = copy->GetComponent<Probe>();
  EXPECT_EQ(probe->label, "live");
  EXPECT_EQ(probe->target.get(), copy->transform()->Find("Body/Coin")->gameObject().get());
  EXPECT_EQ(copy->transform()->Find("Body")->gameObject()->GetComponent<Probe>()->target.get(), outside.get());
  EXPECT_EQ(events.front(), "Panel(Clone)(Clone).Awake->Coin");
}

TEST_F(PrefabTest, DestroyingAnInstanceLeavesThePrefabAndNoObjectsBehind) {
  auto prefab = Prefab::Parse(kPanel, "panel");
  const size_t before = player.objectCount();
  auto go = Instantiate(prefab);
  EXPECT_EQ(player.objectCount(), before + 3);
  Object::DestroyImmediate(go.get());
  EXPECT_EQ(player.objectCount(), before);
  EXPECT_EQ(Instantiate(prefab)->GetComponent<Probe>()->label, "root");
}

TEST_F(PrefabTest, NumbersOutsideAFieldsRangeAreClamped) {
  auto go = Instantiate(Prefab::Parse(R"({"components": [{"type": "PrefabProbe", "fields": {"count": 1e300}}]})", "big"));
  EXPECT_EQ(go->GetComponent<Probe>()->count, std::numeric_limits<int>::max());
  go = Instantiate(Prefab::Parse(R"({"components": [{"type": "PrefabProbe", "fields": {"count": -1e300}}]})", "small"));
  EXPECT_EQ(go->GetComponent<Probe>()->count, std::numeric_limits<int>::lowest());
  go = Instantiate(Prefab::Parse(R"({"position": [1e300, 0, 0]})", "far"));
  EXPECT_TRUE(std::isinf(go->transform()->localPosition().x));
}

TEST_F(PrefabTest, NotAPrefabIsATypedError) {
  for (const char* bad : {"", "{", "[]", R"({"children": [1]})", R"({"components": [{"fields": {}}]})",
                          R"({"position": [1, 2]})"})
    EXPECT_THROW(Prefab::Parse(bad, "bad"), PrefabFormatError) << bad;
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < 100; ++i) deep += "]}";
  EXPECT_THROW(Prefab::Parse(deep, "deep"), PrefabFormatError);
}

TEST_F(PrefabTest, PrefabsAndSpritesLoadFromBundlesAndUnusedAssetsAreFreed) {
  WriteAssetBundle((dir.path / "common.bundle").string(), {{"common/coin.png", "Sprite", Texture2D(3, 3).EncodeToPNG()}});
  WriteAssetBundle((dir.path / "ui.bundle").string(), {{"ui/Panel.prefab", "Prefab", kPanel}, {"ui/note.txt", "TextAsset", "x"}});
  auto common = AssetBundle::LoadFromFile((dir.path / "common.bundle").string());
  auto ui = AssetBundle::LoadFromFile((dir.path / "ui.bundle").string());
  auto prefab = ui->LoadAsset<Prefab>("panel");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(ui->LoadAsset<Prefab>("panel"), prefab);  // the same object again
  auto go = Instantiate(prefab);
  auto icon = go->GetComponent<Probe>()->icon;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->texture()->width(), 3);  // the bundle's, not the resource

  auto note = ui->LoadAsset("note");
  std::weak_ptr<Object> weakNote = note;
  note.reset();
  prefab->hideFlags |= HideFlags::DontUnloadUnusedAsset;
  std::weak_ptr<Object> weakPrefab = prefab;
  prefab.reset();
  auto op = Resources::UnloadUnusedAssets();
  EXPECT_FALSE(op->isDone());
  player.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(weakNote.expired());
  EXPECT_FALSE(weakPrefab.expired());
  EXPECT_FALSE(icon->IsDestroyed());
}

TEST_F(PrefabTest, PrefabsLoadFromResources) {
  fs::create_directories(dir.path / "Resources" / "prefabs");
  std::ofstream(dir.path / "Resources" / "prefabs" / "Panel.prefab") << kPanel;
  auto prefab = Resources::Load<Prefab>("prefabs/Panel");
  ASSERT_TRUE(prefab);
  auto go = Instantiate(prefab);
  ASSERT_TRUE(go->GetComponent<Probe>()->icon);
  EXPECT_EQ(go->GetComponent<Probe>()->icon->texture()->width(), 4);
}

TEST_F(PrefabTest, PicturesLoadAsSpritesOrTexturesFromResourcesAndBundles) {
  auto sprite = Resources::Load<Sprite>("common/coin");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect(), (Rect{0, 0, 4, 2}));
  EXPECT_TRUE(Resources::Load<Texture2D>("common/coin"));
  WriteAssetBundle((dir.path / "pics.bundle").string(), {{"a.png", "Sprite", Texture2D(3, 1).EncodeToPNG()},
                                                         {"b.png", "Texture2D", Texture2D(1, 5).EncodeToPNG()}});
  auto pics = AssetBundle::LoadFromFile((dir.path / "pics.bundle").string());
  EXPECT_EQ(pics->LoadAsset<Texture2D>("a")->width(), 3);
  EXPECT_EQ(pics->LoadAsset<Sprite>("a"), pics->LoadAsset<Sprite>("a"));
  EXPECT_EQ(pics->LoadAsset<Sprite>("b")->texture()->height(), 5);
}

TEST_F(PrefabTest, VibrationIsCountedAndLoggedOnce) {
  Handheld::Vibrate();
  Handheld::Vibrate();
  EXPECT_EQ(Handheld::vibrationCount(), 2);
  EXPECT_EQ(capture.log->CountContaining("Handheld.Vibrate"), 2u);
}

}  // namespace
