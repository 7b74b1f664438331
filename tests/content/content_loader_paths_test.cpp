// ContentLoader's path loads: the mapping from a resource path to a bundle and an asset name,
// and the loads in the editor, in resources mode and from bundles.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/ContentLoader.h"

using content::ContentAssetLocation;
using content::ContentLoader;

namespace {

struct MapCase {
  const char* name;
  std::string path;
  std::optional<ContentAssetLocation> expected;
};

class ContentPathMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(ContentPathMapping, MapsThePathToABundleAndAnAsset) {
  EXPECT_EQ(ContentLoader::MapPath(GetParam().path), GetParam().expected);
}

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

struct CutCase {
  const char* name;
  std::string path;
  std::string expected;
};

class ContentAssetNames : public ::testing::TestWithParam<CutCase> {};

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

}  // namespace
