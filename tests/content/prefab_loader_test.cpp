/*
 * Drives the prefab loader the way game scripts do: a fixture writes small bundles and a manifest
 * to disk, starts a script host, and runs Lua chunks that ask for prefabs. Callbacks store what
 * they receive in the Lua table `results` and note their key, while the tests pump frames until
 * the answer has arrived. They then check the Lua values, the manager's loaded and released
 * bundles, and the order of log lines. Two further groups need no fixture: one checks how a path
 * maps to bundle and asset names, the other that lower-casing ignores the locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <fstream>
#include <string>
#include <vector>

#include "content/bundles/BundleManager.h"
#include "content/bundles/BundleNameText.h"
#include "content/ContentLuaClasses.h"
#include "content/ContentTypes.h"
#include "content/bundles/PrefabLoader.h"
#include "core/CoreLuaClasses.h"
#include "core/CoreTypes.h"
#include "core/script/ScriptHost.h"
#include "core/utility/HostHooks.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture2D.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/LuaHostFixture.h"

using namespace reelhost::test;
using content::BundleManager;
using content::PrefabLoader;

namespace {

// The capital in "Panel" matters: the instance is expected as "panel", so its name must come from
// the asset and not from this field.
constexpr const char* kPanel = R"({"name": "Panel", "components": [{"type": "Image", "fields": {"sprite": {"asset": "common/coin.png"}}}],
  "children": [{"name": "Label"}]})";
constexpr const char* kView = R"({"components": [{"type": "LuaComponent", "fields": {"LuaClassName": "ShopView"}}]})";

// Prefabs in bundles: prefabs/ui_shop.bundle (panel, view) needs common.bundle (the sprite);
// prefabs/ui_@big_box.bundle holds a whole-path prefab; prefabs/ui_@big.bundle its folder's.
class PrefabLoaderTest : public BundleFixture {
 public:
  void SetUp() override {
    const std::string root = PackageRoot();
    WriteBundle(root + "/common.bundle", {{"common/coin.png", "Sprite", engine::Texture2D(2, 2).EncodeToPNG()}});
    // The text asset is there for the failure cases: 'Ui/Shop/Notes' finds its bundle and an entry
    // named notes, but of the wrong type.
    WriteBundle(root + "/prefabs/ui_shop.bundle", {{"ui/shop/Panel.prefab", "Prefab", kPanel}, {"ui/shop/View.prefab", "Prefab", kView},
                                                  {"ui/shop/notes.txt", "TextAsset", "not a prefab"}});
    // Box and Other share the folder Ui/@Big but resolve differently. Box has a bundle for its
    // whole path; Other has none, so it comes from the folder's bundle.
    WriteBundle(root + "/prefabs/ui_@big_box.bundle", {{"ui/@big/Box.prefab", "Prefab", R"({"name": "Box"})"}});
    WriteBundle(root + "/prefabs/ui_@big.bundle", {{"ui/@big/Other.prefab", "Prefab", R"({"name": "Other"})"}});
    WriteManifest(root + "/manifest.bundle", {{"prefabs/ui_shop.bundle", {"common.bundle"}}, {"common.bundle", {}},
                                              {"prefabs/ui_@big_box.bundle", {}}, {"prefabs/ui_@big.bundle", {}}});
    core::RegisterCoreComponentTypes();
    content::RegisterContentComponentTypes();
    // The hook is static and outlives the fixture, so TearDown resets it. It is installed before
    // the host is created and initialised.
    core::HostHooks::subsystemClasses.Install([](lua_State* L) { content::RegisterContentClasses(L); });
    AddManager();
    loader = boot->AddComponent<PrefabLoader>();
    host = boot->AddComponent<core::ScriptHost>();
    host->Init();
    host->RunChunk(kLuaClassSystem);
    // `keep(key)` builds a callback that stores its value under the key and then notes the key.
    // Storing nil leaves no entry in `results`, so a failed load shows only in `calls`.
    host->RunChunk("class('ShopView'); results = {}; function keep(key) return function(v) results[key] = v; note(key) end end");
    RunFrames(1);
  }
  void TearDown() override { core::HostHooks::subsystemClasses.Reset(); }
  // The value passes through Lua's `tostring`, so nil and false arrive as the texts "nil" and
  // "false". An empty string means the chunk returned nothing.
  std::string Eval(const std::string& expression) {
    auto r = host->RunChunk("return tostring(" + expression + ")");
    return r.empty() ? "" : std::string(r.front().ToStringView());
  }
  // True for a delivered false as well, but not for a delivered nil. Tests that expect nil count
  // the entries of `calls` instead.
  bool Called(const std::string& key) { return Eval("results['" + key + "'] ~= nil") == "true"; }
  // Runs frames until the loader is idle and the queue empty.
  void Settle() {
    RunUntil([&] { return !PrefabLoader::IsBusy() && QueueIdle(); });
    RunFrames(3);
  }
  engine::Ref<PrefabLoader> loader;
  engine::Ref<core::ScriptHost> host;
};

TEST_F(PrefabLoaderTest, AScriptGetsTheInstanceNamedAfterTheAssetWithItsSpriteFromTheDependency) {
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/Panel', keep('panel'))");
  ASSERT_TRUE(RunUntil([&] { return Called("panel"); }));
  EXPECT_EQ(Eval("results.panel.name"), "panel");
  auto go = engine::GameObject::Find("panel");
  ASSERT_TRUE(go);
  auto image = go->GetComponent<engine::Image>();
  ASSERT_TRUE(image && image->sprite);
  // The sprite was written as a 2x2 texture into common.bundle, so a width of 2 shows that the
  // reference resolved through the dependency.
  EXPECT_EQ(image->sprite->texture()->width(), 2);
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_shop.bundle"));
  EXPECT_EQ(Count("common.bundle"), 2);
  Settle();
  EXPECT_EQ(loader->PendingLoads(), 0);
}

TEST_F(PrefabLoaderTest, ARootWithALuaComponentDeliversItsTable) {
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/View', keep('view'))");
  ASSERT_TRUE(RunUntil([&] { return Called("view"); }));
  // For a root with a LuaComponent the callback gets the script instance itself, checked by
  // identity and then by its metatable, and not the game object.
  EXPECT_EQ(Eval("results.view == lastInstance"), "true");
  EXPECT_EQ(Eval("getmetatable(results.view) == Classes.ShopView"), "true");
}

TEST_F(PrefabLoaderTest, TwoLoadsInOneFrameRunOneAfterTheOther) {
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/Panel', keep('first')); PrefabLoader.LoadPrefabAsync('Ui/Shop/View', keep('second'))");
  int most = 0;
  ASSERT_TRUE(RunUntil([&] {
    // Sampled on each poll, before the exit test. A maximum of 1 shows both that a load was seen
    // pending and that the second request, waiting its turn, was not counted.
    most = std::max(most, loader->PendingLoads());
    return Called("second");
  }));
  EXPECT_EQ(Eval("table.concat(calls, ',')"), "first,second");
  EXPECT_EQ(most, 1);
  // The second load started only after the first delivered.
  auto lines = log->Lines();
  // The "loading" line carries the path as the script wrote it, the "done" line the lower-cased
  // asset name. If the second load never logged its start, `secondStart` stays 0 and the
  // comparison fails.
  size_t firstDone = 0, secondStart = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == "PrefabLoader: done panel") firstDone = i;
    if (lines[i].text == "PrefabLoader: loading Ui/Shop/View") secondStart = i;
  }
  EXPECT_GT(secondStart, firstDone);
}

// Every failure delivers nil with an error line naming the path, and leaves the loader idle.
class PrefabLoaderFailures : public PrefabLoaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrefabLoaderFailures, DeliverNilAndNeverLeaveTheLoaderBusy) {
  host->RunChunk(std::string("PrefabLoader.LoadPrefabAsync('") + GetParam() + "', keep('x'))");
  // Waits on the number of calls because the nil delivered here never appears in `results`.
  ASSERT_TRUE(RunUntil([&] { return Eval("#calls") == "1"; }));
  EXPECT_EQ(Eval("results.x"), "nil");
  EXPECT_EQ(log->CountContaining(std::string("PrefabLoader: failed to load prefab ") + GetParam()), 1u);
  Settle();
  EXPECT_FALSE(PrefabLoader::IsBusy());
  EXPECT_EQ(loader->PendingLoads(), 0);
}

// One path for each way to fail: no such bundle, a bundle without that asset, and an asset that is
// not a prefab.
INSTANTIATE_TEST_SUITE_P(Paths, PrefabLoaderFailures,
                         ::testing::Values("Ui/NoSuchFolder/Panel", "Ui/Shop/NoSuchPrefab", "Ui/Shop/Notes"));

TEST_F(PrefabLoaderTest, PreloadAnswersTrueOrFalseAndALaterLoadOpensNoFile) {
  host->RunChunk("PrefabLoader.Preload('Ui/Missing/Panel', keep('missing')); PrefabLoader.Preload('Ui/Shop/Panel', keep('pre'))");
  ASSERT_TRUE(RunUntil([&] { return Called("missing") && Called("pre"); }));
  EXPECT_EQ(Eval("results.missing"), "false");
  EXPECT_EQ(Eval("results.pre"), "true");
  EXPECT_EQ(loader->PendingLoads(), 0);
  // The asset is looked up by its short lower-case name, and `at` throws if the bundle is not
  // loaded, which fails the test too.
  auto prefab = manager->Loaded().at("prefabs/ui_shop.bundle")->Bundle->LoadAsset<engine::Prefab>("panel");
  EXPECT_TRUE(prefab->hideFlags & engine::HideFlags::DontUnloadUnusedAsset);
  fs::remove(PackageRoot() + "/prefabs/ui_shop.bundle");  // a file access would now fail
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/Panel', keep('panel'))");
  ASSERT_TRUE(RunUntil([&] { return Called("panel"); }));
  EXPECT_EQ(Eval("results.panel.name"), "panel");
}

TEST_F(PrefabLoaderTest, ReleaseByPathGivesBackTheBundleTheLoadUsed) {
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/@Big/Box', keep('box')); PrefabLoader.Preload('Ui/@Big/Other', keep('other'))");
  ASSERT_TRUE(RunUntil([&] { return Called("box") && Called("other"); }));
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_@big_box.bundle"));
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/@Big/Box')");
  // Checked without running a frame in between, so the release has to take effect within the call.
  EXPECT_FALSE(manager->IsLoaded("prefabs/ui_@big_box.bundle"));
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_@big.bundle"));  // the folder's bundle stays
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/Shop/Panel')");  // never loaded: nothing
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/@Big/Other')");
  EXPECT_FALSE(manager->IsLoaded("prefabs/ui_@big.bundle"));
}

TEST_F(PrefabLoaderTest, EveryReleaseOfAWholePathPrefabGivesBackItsOwnBundle) {
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/@Big/Box', keep('box')); PrefabLoader.Preload('Ui/@Big/Other', keep('other'))");
  ASSERT_TRUE(RunUntil([&] { return Called("box") && Called("other"); }));
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/@Big/Box'); PrefabLoader.ReleaseByPath('Ui/@Big/Box')");
  EXPECT_FALSE(manager->IsLoaded("prefabs/ui_@big_box.bundle"));
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_@big.bundle"));  // never the folder's bundle
  // The old entry is cleared first; otherwise `Called` would be true at once and the wait would
  // end before the new load delivered.
  host->RunChunk("results.box = nil; PrefabLoader.LoadPrefabAsync('Ui/@Big/Box', keep('box'))");
  ASSERT_TRUE(RunUntil([&] { return Called("box"); }));
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_@big_box.bundle"));
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/@Big/Box')");
  EXPECT_FALSE(manager->IsLoaded("prefabs/ui_@big_box.bundle"));
  EXPECT_TRUE(manager->IsLoaded("prefabs/ui_@big.bundle"));
}

TEST_F(PrefabLoaderTest, ARefusedBundleFailsEveryLoadAndLeavesTheLoaderIdle) {
  // The manifest lists a malformed package-form dependency: the manager refuses to queue it.
  WriteBundle(PackageRoot() + "/prefabs/ui_bad.bundle", {{"ui/bad/Panel.prefab", "Prefab", kPanel}});
  // The dependency has a package marker and a slash but no file name after it. The manifest
  // replaces the one from SetUp, hence the manager's reset before the loads.
  WriteManifest(PackageRoot() + "/manifest.bundle", {{"prefabs/ui_bad.bundle", {"@pk/"}}});
  manager->Reset();
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Bad/Panel', keep('first')); PrefabLoader.LoadPrefabAsync('Ui/Bad/Panel', keep('second'))"
                 "; PrefabLoader.Preload('Ui/Bad/Panel', keep('pre'))");
  ASSERT_TRUE(RunUntil([&] { return Eval("#calls") == "3"; }));
  EXPECT_EQ(Eval("results.pre"), "false");
  // Two lines for three requests: the two loads log this error, while the preload reports its
  // failure through the false it delivers.
  EXPECT_EQ(log->CountContaining("PrefabLoader: failed to load prefab Ui/Bad/Panel"), 2u);
  EXPECT_FALSE(manager->IsWaitedFor("prefabs/ui_bad.bundle"));
  // Asking the manager itself is an error, every time.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      manager->LoadBundle("prefabs/ui_bad.bundle", [](const auto&) {});
      // Reached only when LoadBundle returns without throwing. The second attempt shows that the
      // first refusal left nothing behind that would let a repeat succeed.
      ADD_FAILURE() << "no error on attempt " << attempt;
    } catch (const content::BundleNameError& e) {
      EXPECT_NE(std::string(e.what()).find("no file after its package marker"), std::string::npos) << e.what();
    }
  }
  Settle();
  EXPECT_FALSE(PrefabLoader::IsBusy());
  EXPECT_EQ(loader->PendingLoads(), 0);
}

TEST_F(PrefabLoaderTest, TheUnloadingPassNeverRunsWhileAPrefabLoadIsPending) {
  auto solo = std::string("prefabs/ui_@big.bundle");
  host->RunChunk("PrefabLoader.Preload('Ui/@Big/Other', keep('other'))");
  ASSERT_TRUE(RunUntil([&] { return Called("other"); }));
  ASSERT_TRUE(manager->ReleaseBundle(solo, true));
  const double released = engine::Time::time();
  // Loads one after another from before the bundle is old enough until well after.
  host->RunChunk("function again() PrefabLoader.LoadPrefabAsync('Ui/Shop/Panel', function() if not stop then again() end end) end; again()");
  RunUntil([&] { return engine::Time::time() > released + 25; }, 100000);
  host->RunChunk("stop = true");
  Settle();
  EXPECT_FALSE(InReleased(solo));
  bool loading = false, closedDuringLoad = false, closed = false;
  // Replays the log as a small state machine: `loading` is true between a "loading" line and its
  // "done" line. For example, loading, done, closing passes, while loading, closing, done sets
  // `closedDuringLoad`, which then stays set.
  for (const auto& line : log->Lines()) {
    if (line.text.starts_with("PrefabLoader: loading ")) loading = true;
    if (line.text.starts_with("PrefabLoader: done ")) loading = false;
    if (line.text == "BundleManager: closing " + solo) {
      closed = true;
      closedDuringLoad = closedDuringLoad || loading;
    }
  }
  // Without this check the test would also pass if the bundle had not been closed at all.
  EXPECT_TRUE(closed);
  EXPECT_FALSE(closedDuringLoad);
}

TEST_F(PrefabLoaderTest, TheSweepWaitsForAPendingLoad) {
  // Both calls are made in one chunk, so the cleanup is requested while the load is still
  // outstanding.
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/Panel', keep('panel')); PrefabLoader.StartCleanup()");
  ASSERT_TRUE(RunUntil([&] { return log->CountContaining("PrefabLoader: sweep done") == 1; }));
  auto lines = log->Lines();
  size_t done = 0, sweep = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == "PrefabLoader: done panel") done = i;
    if (lines[i].text == "PrefabLoader: sweeping unused assets") sweep = i;
  }
  // A missing sweep line leaves `sweep` at 0, which fails here as well.
  EXPECT_GT(sweep, done);
  EXPECT_FALSE(loader->CleanupRunning());
}

TEST_F(PrefabLoaderTest, InResourcesModeADeviceReadsTheResourcesAndReleasesNothing) {
  core::BuildFlags::ResourcesMode = true;
  const fs::path resources = fs::path(engine::Application::dataPath()) / "Resources";
  fs::create_directories(resources / "prefabs/Ui/Shop");
  std::ofstream(resources / "prefabs/Ui/Shop/Plain.prefab") << R"({"name": "Plain", "children": [{"name": "A"}]})";
  host->RunChunk("PrefabLoader.LoadPrefabAsync('Ui/Shop/Plain', keep('plain')); PrefabLoader.Preload('Ui/Shop/Plain', keep('pre'))");
  ASSERT_TRUE(RunUntil([&] { return Called("plain") && Called("pre"); }));
  // In this mode the instance keeps the prefab's own name with the clone suffix, unlike the
  // lower-case asset name given to one from a bundle.
  EXPECT_EQ(Eval("results.plain.name"), "Plain(Clone)");
  EXPECT_EQ(Eval("results.pre"), "true");
  host->RunChunk("PrefabLoader.ReleaseByPath('Ui/Shop/Plain')");
  EXPECT_TRUE(manager->Loaded().empty());
  EXPECT_EQ(log->CountContaining("BundleManager.ReleaseBundle"), 0u);
}

// Scripts reach the manager through GameUtility's shortcuts (tests/app), not as a class.
TEST_F(PrefabLoaderTest, TheBundleManagerIsNoClassForScripts) {
  EXPECT_EQ(Eval("BundleManager"), "nil");
  EXPECT_EQ(Eval("type(PrefabLoader)"), "table");
}

TEST_F(PrefabLoaderTest, WithoutALoaderTheStaticOperationsRaiseAScriptError) {
  // Destroyed immediately, so the loader is gone before the next chunk runs in the same frame. The
  // script host is a separate component and keeps working.
  engine::Object::DestroyImmediate(loader.get());
  host->RunChunk("ok, err = pcall(PrefabLoader.LoadPrefabAsync, 'Ui/Shop/Panel', function() end)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("no prefab loader exists"), std::string::npos);
}

struct MappingCase {
  const char* path;
  bool wholePathRule;
  const char* bundle;
  const char* asset;
};

class PrefabPaths : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PrefabPaths, MapToBundleAndAsset) {
  auto a = PrefabLoader::MapPath(GetParam().path, GetParam().wholePathRule);
  EXPECT_EQ(a.bundle, GetParam().bundle);
  EXPECT_EQ(a.asset, GetParam().asset);
}

// Normally the last segment names the asset and the folders, joined by underscores, the bundle:
// 'A/B/C' gives a_b and c. Without a folder the name serves as both, and a slash at the very start
// counts as part of the name, so '/Lead' keeps it in both results. The literal before "CON" is
// split because C is a hex digit and would otherwise be read into the escape.
INSTANTIATE_TEST_SUITE_P(Table, PrefabPaths,
                         ::testing::Values(MappingCase{"Panel", true, "prefabs/panel.bundle", "panel"},
                                           MappingCase{"A/B/C", true, "prefabs/a_b.bundle", "c"},
                                           MappingCase{"/Lead", true, "prefabs//lead.bundle", "/lead"},
                                           MappingCase{"Ui/@Big/Box", true, "prefabs/ui_@big_box.bundle", "box"},
                                           MappingCase{"Ui/@Big/Box", false, "prefabs/ui_@big.bundle", "box"},
                                           MappingCase{"\xC3\x84I/B", true, "prefabs/\xC3\x84i.bundle", "b"},
                                           MappingCase{"TITLE/\xC4\xB0" "CON", false, "prefabs/title.bundle", "\xC4\xB0" "con"}));

// Names are lower-cased byte by byte, A-Z only: the same name under every locale (a Turkish
// culture would make `I` a dotless i, a Unicode-aware one would fold the letters below).
TEST(BundleNameText, LowerCasesAsciiLettersOnly) {
  // The last row holds the neighbours of the letter ranges. A range check off by one would add
  // 0x20 to them and turn @ into a backtick or [ into {.
  const std::pair<const char*, const char*> cases[] = {
      {"ICON", "icon"},
      {"\xC3\x84\xC3\x96", "\xC3\x84\xC3\x96"},  // \u00C4\u00D6 stay
      {"\xC4\xB0I", "\xC4\xB0i"},                  // dotted capital I stays
      {"\xE2\x84\xAA", "\xE2\x84\xAA"},           // the Kelvin sign is not a k
      {"\xC0\xDE", "\xC0\xDE"},                     // Latin-1 capitals are bytes, not letters
      {"@[]`{}", "@[]`{}"},
  };
  // Returns the locale in force before, which is put back after the loop so that later tests are
  // not affected.
  std::locale before = std::locale::global(std::locale::classic());
  for (const char* name : {"C", "C.UTF-8", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
    try {
      // An unknown name makes the `std::locale` constructor throw before either setting changes.
      // The C locale is set as well because functions such as `tolower` follow it.
      std::locale::global(std::locale(name));
      std::setlocale(LC_ALL, name);
    } catch (const std::runtime_error&) {
      continue;  // not installed here
    }
    for (const auto& [in, out] : cases) EXPECT_EQ(content::AsciiLower(in), out) << name << ": " << in;
    EXPECT_EQ(PrefabLoader::MapPath("Ui/Items/Icon", true).bundle, "prefabs/ui_items.bundle") << name;
  }
  std::locale::global(before);
  std::setlocale(LC_ALL, "C");
}

}  // namespace
