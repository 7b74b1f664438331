// ContentLoader's path loads: the mapping from a resource path to a bundle and an asset name,
// and the loads in the editor, in resources mode and from bundles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "content/bundles/ContentLoader.h"
#include "content/settings/ContentSettings.h"
#include "engine/assets/Texture2D.h"
#include "tests/support/BundleFixture.h"

using content::ContentAssetLocation;
using content::ContentLoader;
namespace fs = std::filesystem;

namespace {

// An empty expected value means that the path has no mapping. The name becomes part of the test's
// name, so it must be unique and hold letters and digits only.
struct MapCase {
  const char* name;
  std::string path;
  std::optional<ContentAssetLocation> expected;
};

class ContentPathMapping : public ::testing::TestWithParam<MapCase> {};

// MapPath is static and works on the text alone, so this suite needs no player, manager or files.
TEST_P(ContentPathMapping, MapsThePathToABundleAndAnAsset) {
  EXPECT_EQ(ContentLoader::MapPath(GetParam().path), GetParam().expected);
}

// The part after the last slash is the asset, and the folders before it, joined by underscores,
// name the bundle. In "assets/ui/assets/x/star" the folder begins with "assets/", so both
// occurrences go: "ui/x" becomes "assets/ui_x.bundle". "ui/assets/star" does not begin with it and
// keeps its inner folder. Lower-casing changes ASCII letters and leaves the UTF-8 bytes of other
// letters alone, so bundle names must be made by the same rule.
INSTANTIATE_TEST_SUITE_P(
    Paths, ContentPathMapping,
    ::testing::Values(
        MapCase{"TwoFolders", "UI/Icons/Star", ContentAssetLocation{"assets/ui_icons.bundle", "star"}},
        MapCase{"OneFolder", "ui/star", ContentAssetLocation{"assets/ui.bundle", "star"}},
        MapCase{"ExtensionStaysInTheName", "ui/icons/star.png", ContentAssetLocation{"assets/ui_icons.bundle", "star.png"}},
        MapCase{"PrefixedFolderMapsAsWithout", "assets/ui/icons/star", ContentAssetLocation{"assets/ui_icons.bundle", "star"}},
        MapCase{"EveryPrefixGoesWhenTheFolderBeginsWithIt", "assets/ui/assets/x/star",
                ContentAssetLocation{"assets/ui_x.bundle", "star"}},
        MapCase{"APrefixInsideOnlyStays", "ui/assets/star", ContentAssetLocation{"assets/ui_assets.bundle", "star"}},
        MapCase{"LowerCasingIsAscii", "\xC3\x84RGER/IC\xC3\x96N", ContentAssetLocation{"assets/\xC3\x84rger.bundle", "ic\xC3\x96n"}},
        MapCase{"NoFolder", "star", std::nullopt},
        MapCase{"SeparatorOnlyAtTheStart", "/star", std::nullopt},
        MapCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One path and the text that must be left after the cut.
struct CutCase {
  const char* name;
  std::string path;
  std::string expected;
};

class ContentAssetNames : public ::testing::TestWithParam<CutCase> {};

// The cut has a fixed length and does not look for the dot: "star.jpeg" loses "jpeg" and keeps
// "star.". A dot in a folder name or at the very end does not count as an extension, so those
// paths come back whole.
TEST_P(ContentAssetNames, LoadAssetCutsTheLastFourCharactersOfAPathWithAnExtension) {
  EXPECT_EQ(ContentLoader::WithoutExtension(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ContentAssetNames,
    ::testing::Values(CutCase{"ThreeLetters", "ui/icons/star.png", "ui/icons/star"},
                      CutCase{"FourLettersKeepTheDot", "ui/icons/star.jpeg", "ui/icons/star."},
                      CutCase{"NoExtension", "ui/icons/star", "ui/icons/star"},
                      CutCase{"DotInAFolderOnly", "ui/v1.2/star", "ui/v1.2/star"},
                      CutCase{"TrailingDot", "ui/star.", "ui/star."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- loads

std::string Png(int w, int h) { return engine::Texture2D(w, h).EncodeToPNG(); }

// Writes one bundle with a texture, a sprite and a text asset, plus the manifest that lists it.
// The manager is left to the tests, which call AddManager themselves, so that one of them can
// check loads without it.
class ContentPathLoads : public reelhost::test::BundleFixture {
 public:
  ContentPathLoads() {
    // Assets are stored with their extension but found without it: "star" finds "star.png", while
    // "star.jpg" finds nothing.
    WriteBundle(PackageRoot() + "/assets/ui_icons.bundle",
                {{"star.png", "Texture2D", Png(3, 2)},
                 {"gem.png", "Sprite", Png(1, 1)},
                 {"note.txt", "TextAsset", "not a picture"}});
    WriteManifest(PackageRoot() + "/manifest.bundle", {{"assets/ui_icons.bundle", {}}});
    loader = ContentLoader::Create();
  }
  // Records what an asynchronous load delivers. The flag tells a callback that got null from one
  // that has not run yet. The callback points at this object, so it must stay in place until the
  // load has ended.
  template <class T>
  struct Result {
    bool called = false;
    std::shared_ptr<T> asset;
    std::function<void(std::shared_ptr<T>)> Callback() {
      return [this](std::shared_ptr<T> a) {
        called = true;
        asset = std::move(a);
      };
    }
  };
  // Counts warning lines only; an error line with the same text does not match.
  size_t Warnings(std::string_view part) {
    size_t n = 0;
    for (const auto& line : log->Lines())
      if (line.type == engine::LogType::Warning && line.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::shared_ptr<ContentLoader> loader;
};

// "UI/Icons/Star.jpg" is cut to "UI/Icons/Star" and then mapped to "star" in
// assets/ui_icons.bundle, so the wrong extension does no harm here. The later loads resolve to the
// same bundle, which is why one stays loaded.
TEST_F(ContentPathLoads, SynchronousLoadsOpenTheMappedBundleAndCutAThreeLetterExtension) {
  AddManager();
  auto sprite = loader->LoadAsset("UI/Icons/Star.jpg");  // looks for "star"
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 3, 2}));
  EXPECT_TRUE(manager->IsLoaded("assets/ui_icons.bundle"));
  auto texture = loader->LoadTexture("assets/ui/icons/star");  // the prefixed folder: the same bundle
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(manager->Loaded().size(), 1u);
  EXPECT_EQ(loader->KeptCount(), 1u);  // the sprite made of the texture; the texture is the bundle's
  auto gem = loader->LoadAsset("ui/icons/gem");
  ASSERT_TRUE(gem);
  EXPECT_EQ(gem, loader->LoadAsset("ui/icons/gem"));  // the bundle's own sprite, not a copy
  EXPECT_EQ(loader->KeptCount(), 1u);
  EXPECT_FALSE(loader->LoadAsset("ui/icons/missing"));
  EXPECT_FALSE(loader->LoadTexture("ui/icons/note"));  // not a texture
  EXPECT_FALSE(loader->LoadAsset("ui/other/star"));    // no such bundle

  // A path without a folder is refused with its own warning. The three failed loads before it have
  // folders and add nothing to this count.
  EXPECT_FALSE(loader->LoadAsset("star"));
  EXPECT_EQ(Warnings(content::settings::kContentPathWithoutFolder), 1u);
}

// The packer stores every picture as a sprite: both forms of LoadTexture give its texture.
TEST_F(ContentPathLoads, BothTextureLoadsGiveTheTextureOfAPictureStoredAsASprite) {
  // The gem is stored as a sprite, so a texture load has to go through it. Comparing pointers
  // shows that the synchronous and asynchronous forms hand out the same texture and make no copy.
  AddManager();
  auto sprite = loader->LoadAsset("ui/icons/gem");
  ASSERT_TRUE(sprite);
  auto texture = loader->LoadTexture("ui/icons/gem");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture, sprite->texture());
  Result<engine::Texture2D> async;
  loader->LoadTextureAsync("ui/icons/gem", async.Callback());
  ASSERT_TRUE(RunUntil([&] { return async.called; }));
  EXPECT_EQ(async.asset, texture);
  EXPECT_EQ(loader->KeptCount(), 0u);  // the bundle holds the sprite and so its texture
}

// Unlike LoadAsset, LoadAssetAsync does not cut the extension, so "star.jpg" is looked up as
// written and ends in null. Failed loads still call back, which lets the wait below count on every
// flag.
TEST_F(ContentPathLoads, AsynchronousLoadsGoThroughTheManagerAndKeepTheExtension) {
  AddManager();
  Result<engine::Sprite> sprite, withExtension, missingBundle, noFolder;
  Result<engine::Texture2D> texture;
  loader->LoadAssetAsync("ui/icons/star", sprite.Callback());
  loader->LoadAssetAsync("ui/icons/star.jpg", withExtension.Callback());  // looks for "star.jpg"
  loader->LoadTextureAsync("UI/Icons/star", texture.Callback());
  loader->LoadAssetAsync("ui/none/star", missingBundle.Callback());
  loader->LoadAssetAsync("Star", noFolder.Callback());
  // Checked before any frame runs: a path that cannot be mapped calls back inside the call itself.
  EXPECT_TRUE(noFolder.called);
  EXPECT_FALSE(noFolder.asset);
  // The warning shows the lower-cased path, "star" for "Star".
  EXPECT_EQ(Warnings(std::string(content::settings::kContentPathWithoutFolder) + "star"), 1u);
  ASSERT_TRUE(RunUntil([&] { return sprite.called && withExtension.called && texture.called && missingBundle.called; }));
  ASSERT_TRUE(sprite.asset);
  EXPECT_EQ(sprite.asset->texture()->height(), 2);
  EXPECT_FALSE(withExtension.asset);
  ASSERT_TRUE(texture.asset);
  EXPECT_EQ(texture.asset->width(), 3);
  EXPECT_FALSE(missingBundle.asset);
}

TEST_F(ContentPathLoads, ResourcesModeReadsTheEngineResourcesAndNeverTouchesBundles) {
  core::BuildFlags::ResourcesMode = true;
  fs::create_directories(player.application().dataPath + "/Resources/UI/Icons");
  // Four pixels wide, against three for the star in the bundle, so the width tells which source
  // answered.
  std::ofstream(player.application().dataPath + "/Resources/UI/Icons/Star.png", std::ios::binary) << Png(4, 1);
  AddManager();
  // The extension is cut, and the rest is looked up under Resources with its case unchanged.
  auto sprite = loader->LoadAsset("UI/Icons/Star.png");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture()->width(), 4);
  EXPECT_FALSE(loader->LoadAsset("ui/icons/star"));  // case unchanged, no prefix
  Result<engine::Texture2D> texture;
  loader->LoadTextureAsync("UI/Icons/Star", texture.Callback());
  // No frame has run: in this mode the asynchronous form delivers before it returns.
  EXPECT_TRUE(texture.called);
  ASSERT_TRUE(texture.asset);
  EXPECT_TRUE(manager->Loaded().empty());
}

// The synchronous and the asynchronous load log one error each, hence two lines. The callback
// still runs, with null, so a caller waiting on it does not hang.
TEST_F(ContentPathLoads, WithoutABundleManagerALoadIsOneErrorLineAndNothing) {
  Result<engine::Sprite> sprite;
  EXPECT_FALSE(loader->LoadAsset("ui/icons/star"));
  loader->LoadAssetAsync("ui/icons/star", sprite.Callback());
  EXPECT_TRUE(sprite.called);
  EXPECT_FALSE(sprite.asset);
  EXPECT_EQ(log->CountContaining(content::settings::kContentNoBundleManager), 2u);
}

// The search takes a bare name and finds both .jpg and .png files. The answer starts with "Assets"
// in place of the data path, and is empty when nothing matches. The gem lies in two folders under
// Packages, but only the one in pkg_slots counts.
TEST_F(ContentPathLoads, FindEditorFileLooksUnderTheDataPathThenInPackageFolders) {
  const std::string data = player.application().dataPath;
  fs::create_directories(data + "/Art");
  std::ofstream(data + "/Art/star.jpg") << "x";
  for (std::string folder : {"other", "pkg_slots"}) {
    fs::create_directories(data + "/Packages/" + folder + "/Art");
    std::ofstream(data + "/Packages/" + folder + "/Art/gem.png") << "x";
  }
  std::ofstream(data + "/Packages/other/Art/coin.png") << "x";
  EXPECT_EQ(ContentLoader::FindEditorFile("star"), "Assets/Art/star.jpg");
  EXPECT_EQ(ContentLoader::FindEditorFile("gem"), "Assets/Packages/pkg_slots/Art/gem.png");
  EXPECT_EQ(ContentLoader::FindEditorFile("coin"), "");  // not a package folder
  EXPECT_EQ(ContentLoader::FindEditorFile("none"), "");
}

}  // namespace
