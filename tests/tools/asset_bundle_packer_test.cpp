/*
 * Builds one small valid source tree, packs it with AssetBundlePacker, and either loads the
 * bundles back through the engine or checks the error text. Each test starts from Source() in its
 * own temporary folder, and the failure cases then write one file over or beside the good ones.
 * The fixture unloads whatever bundles a test left loaded. Where the build names the reelpack
 * executable, the same tree also goes through the command line, where the exit status and the
 * number of output lines are checked.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/pack/AssetBundlePacker.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "tests/tools/ReelpackRun.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

using content::AssetBundlePacker;
using content::AssetPackError;
using reelhost::test::TempDir;
using reelhost::test::ReadText;
using reelhost::test::WriteText;
namespace fs = std::filesystem;

namespace {

// common (a picture) <- shop (a prefab using it) ; solo (text); prefabs/ui nests prefabs/ui/shop.
fs::path Source(const fs::path& root) {
  fs::path src = root / "src";
  // Maps bundle name to folder. prefabs/Ui contains prefabs/Ui/Shop, and a file belongs to the
  // deepest listed folder: Panel.prefab goes to ui_shop.bundle, Top.prefab to ui.bundle.
  WriteText(src / "bundles.json", R"({"common.bundle": "common", "prefabs/ui_shop.bundle": "prefabs/Ui/Shop",
                                  "prefabs/ui.bundle": "prefabs/Ui", "solo.bundle": "solo"})");
  // Has to be a real PNG, because a picture that does not decode fails the whole pack.
  WriteText(src / "common/coin.png", engine::Texture2D(2, 2).EncodeToPNG());
  WriteText(src / "common/.hidden", "skipped");
  // This asset reference is the only thing that makes ui_shop.bundle depend on common.bundle;
  // bundles.json states no dependencies.
  WriteText(src / "prefabs/Ui/Shop/Panel.prefab", R"({"name": "Panel", "components": [{"type": "Image", "fields": {"sprite": {"asset": "common/coin.png"}}}]})");
  WriteText(src / "prefabs/Ui/Top.prefab", R"({"name": "Top"})");
  WriteText(src / "solo/readme.txt", "hello");
  return src;
}

class AssetBundlePackerTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the bundles are unloaded while the player
  // and the folder still exist. The list is not tied to the fixture, so a bundle left loaded would
  // still be there for the next test.
  ~AssetBundlePackerTest() override {
    for (auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
  }
  TempDir dir;
  engine::Player player;
  reelhost::test::CaptureScope capture;
};

TEST_F(AssetBundlePackerTest, PacksEachFolderWithDependenciesFromPrefabsAndAManifest) {
  fs::path src = Source(dir.path);
  auto result = AssetBundlePacker::Pack(src, dir.path / "out");
  EXPECT_EQ(result.bundles, 4u);
  // coin.png, Panel.prefab, Top.prefab and readme.txt make four; .hidden is not counted. The two
  // prefabs are part of the four, not added to them.
  EXPECT_EQ(result.assets, 4u);
  EXPECT_EQ(result.prefabs, 2u);
  auto manifestBundle = engine::AssetBundle::LoadFromFile((dir.path / "out/manifest.bundle").string());
  ASSERT_TRUE(manifestBundle);
  auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"common.bundle", "prefabs/ui.bundle", "prefabs/ui_shop.bundle", "solo.bundle"}));
  EXPECT_EQ(manifest->GetAllDependencies("prefabs/ui_shop.bundle"), std::vector<std::string>{"common.bundle"});
  EXPECT_TRUE(manifest->GetAllDependencies("prefabs/ui.bundle").empty());

  auto shop = engine::AssetBundle::LoadFromFile((dir.path / "out/prefabs/ui_shop.bundle").string());
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->GetAllAssetNames(), std::vector<std::string>{"prefabs/Ui/Shop/Panel.prefab"});
  // Found by its lower-case file name without folder or extension, although the listed name is the
  // full path in its original case.
  EXPECT_TRUE(shop->LoadAsset<engine::Prefab>("panel"));
  auto ui = engine::AssetBundle::LoadFromFile((dir.path / "out/prefabs/ui.bundle").string());
  EXPECT_EQ(ui->GetAllAssetNames(), std::vector<std::string>{"prefabs/Ui/Top.prefab"});  // the nested folder is shop's
  auto common = engine::AssetBundle::LoadFromFile((dir.path / "out/common.bundle").string());
  EXPECT_EQ(common->GetAllAssetNames(), std::vector<std::string>{"common/coin.png"});
  EXPECT_TRUE(common->LoadAsset<engine::Sprite>("common/coin.png"));
}

// The two packs go to different folders, so the output path must not get into the bytes either.
TEST_F(AssetBundlePackerTest, TheSameInputMakesTheSameBytes) {
  fs::path src = Source(dir.path);
  AssetBundlePacker::Pack(src, dir.path / "one");
  AssetBundlePacker::Pack(src, dir.path / "two");
  for (const char* f : {"manifest.bundle", "common.bundle", "prefabs/ui_shop.bundle", "solo.bundle"})
    EXPECT_EQ(ReadText(dir.path / "one" / f), ReadText(dir.path / "two" / f)) << f;
}

// One way to spoil the good source. The name becomes the end of the test's name, so it must be
// unique and hold only characters googletest accepts there.
struct BadSource {
  const char* name;
  const char* file;      // written under the source (replacing the good one)
  const char* bytes;
  const char* message;   // part of the error
};

class AssetPackFailures : public AssetBundlePackerTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(AssetPackFailures, AreOneTypedErrorAndWriteNothing) {
  fs::path src = Source(dir.path);
  // Replaces the file if Source() wrote it, as with bundles.json; otherwise adds one, as with
  // common/Back.prefab, and the rest of the tree stays valid.
  WriteText(src / GetParam().file, GetParam().bytes);
  try {
    AssetBundlePacker::Pack(src, dir.path / "out");
    FAIL() << "no error";
  } catch (const AssetPackError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    // The message must hold no line break, since the command promises one line per failure.
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
  // The output folder itself must not appear, so a bad source has to be found before anything is
  // created.
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

// In Cycle, Back.prefab in common needs Panel.prefab in ui_shop, which already needs coin.png in
// common. The picture cases show that contents are checked and not just names, and that an
// upper-case .JPEG counts as a picture too.
INSTANTIATE_TEST_SUITE_P(
    Sources, AssetPackFailures,
    ::testing::Values(
        BadSource{"Cycle", "common/Back.prefab", R"({"components": [{"type": "X", "fields": {"a": {"asset": "prefabs/Ui/Shop/Panel.prefab"}}}]})",
                  "bundles 'common.bundle' and 'prefabs/ui_shop.bundle' depend on each other"},
        BadSource{"MissingAsset", "solo/Ref.prefab", R"({"components": [{"type": "X", "fields": {"a": {"asset": "nowhere/x.png"}}}]})",
                  "refers to 'nowhere/x.png', which no bundle holds"},
        BadSource{"BrokenPrefab", "solo/Broken.prefab", "{not json", "prefab 'solo/Broken.prefab': prefab is not JSON"},
        BadSource{"NotAnObject", "bundles.json", "[1]", "'bundles.json' is not a JSON object"},
        BadSource{"EscapingFolder", "bundles.json", R"({"x.bundle": "../elsewhere"})", "is not a relative path inside the source"},
        BadSource{"EscapingName", "bundles.json", R"({"../x.bundle": "solo"})", "is not a plain relative path"},
        BadSource{"MissingFolder", "bundles.json", R"({"x.bundle": "nothing"})", "does not exist"},
        BadSource{"TwiceTheFolder", "bundles.json", R"({"x.bundle": "solo", "y.bundle": "solo"})", "both pack folder 'solo'"},
        BadSource{"ManifestName", "bundles.json", R"({"manifest.bundle": "solo"})", "is the manifest bundle's"},
        BadSource{"TextNamedPng", "common/notes.png", "just some text", "picture 'common/notes.png' does not decode"},
        BadSource{"TextNamedJpeg", "solo/photo.JPEG", "\xFF\xD8 not a jpeg", "picture 'solo/photo.JPEG' does not decode"}),
    [](const auto& i) { return std::string(i.param.name); });

#ifdef REELPACK_PATH
using reelhost::test::RunReelpack;

TEST_F(AssetBundlePackerTest, APictureThatDoesNotDecodeIsOneLineNamingItAndStatusTwo) {
  fs::path src = Source(dir.path);
  WriteText(src / "common/notes.png", "just some text");
  std::string output;
  EXPECT_EQ(RunReelpack("bundles --source '" + src.string() + "' --out '" + (dir.path / "out").string() + "'", output), 2);
  // The output holds stdout and stderr together, so one line break means nothing else was printed
  // on either.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("'common/notes.png'"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

TEST_F(AssetBundlePackerTest, TheCommandPacksAndFailsWithOneLineAndStatusTwo) {
  fs::path src = Source(dir.path);
  std::string output;
  EXPECT_EQ(RunReelpack("bundles --source '" + src.string() + "' --out '" + (dir.path / "out").string() + "'", output), 0) << output;
  EXPECT_NE(output.find("into 4 bundles"), std::string::npos) << output;
  EXPECT_TRUE(fs::exists(dir.path / "out/manifest.bundle"));
  // RunReelpack appends to the string, so without this the next line count would include the
  // summary of the pack above.
  output.clear();
  EXPECT_EQ(RunReelpack("bundles --source '" + (dir.path / "none").string() + "' --out x", output), 2);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  output.clear();
  // An option without its value fails in the same way as a missing source folder: one line and
  // status 2.
  EXPECT_EQ(RunReelpack("bundles --source", output), 2);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
#endif

}  // namespace
