#include "platform/ios/VersionUtil.h"

#include <gmock/gmock.h>

#include "tests/platform/DeviceFixture.h"

using namespace platform;
using platformtest::DeviceFixture;

namespace {

class VersionUtilTest : public DeviceFixture {};

TEST_F(VersionUtilTest, ValuesOfTheInfoPlistAsTheyAreStored) {
  WriteInfoPlist("CFBundleVersion = \"1.4.2\"\nFlag = true\nCount = 7\n");
  EXPECT_EQ(VersionUtil::GetInfoValueForKey("CFBundleVersion"), sim::PlistValue(std::string("1.4.2")));
  EXPECT_EQ(VersionUtil::GetInfoValueForKey("Flag"), sim::PlistValue(true));
  EXPECT_EQ(VersionUtil::GetInfoValueForKey("Count"), sim::PlistValue(sim::PlistNumber{7.0, "7"}));
  EXPECT_EQ(VersionUtil::GetInfoValueForKey("Missing"), std::nullopt);
}

TEST_F(VersionUtilTest, NoFileOrABrokenFileHasNoValues) {
  EXPECT_EQ(VersionUtil::GetInfoValueForKey("CFBundleVersion"), std::nullopt);
  EXPECT_EQ(Take(GetBundleVersion()), std::nullopt);
  WriteInfoPlist("CFBundleVersion = \"1.0\"\nbroken line\n");
  EXPECT_EQ(Take(GetBundleVersion()), std::nullopt);
}

TEST_F(VersionUtilTest, TheFileIsReadAgainOnEveryLookup) {
  WriteInfoPlist("CFBundleVersion = \"1\"\n");
  EXPECT_EQ(Take(GetBundleVersion()), "1");
  WriteInfoPlist("CFBundleVersion = \"2\"\n");
  EXPECT_EQ(Take(GetBundleVersion()), "2");
}

// A number (the plist's integer form of a build number) reads as its own text, as written.
TEST_F(VersionUtilTest, BundleVersionIsNullWhenMissingEmptyOrNotATextOrNumber) {
  struct Case {
    const char* plist;
    std::optional<std::string> expected;
  } cases[] = {
      {"CFBundleVersion = \"312\"\n", "312"},
      {"CFBundleVersion = \"\"\n", std::nullopt},
      {"CFBundleVersion = 312\n", "312"},
      {"CFBundleVersion = 1.5\n", "1.5"},
      {"CFBundleVersion = 1.10\n", "1.10"},  // the installer compares 10, not 1
      {"CFBundleVersion = 007\n", "007"},
      {"CFBundleVersion = 45.0\n", "45.0"},
      {"CFBundleVersion = true\n", std::nullopt},
      {"Other = \"x\"\n", std::nullopt},
  };
  for (const auto& c : cases) {
    WriteInfoPlist(c.plist);
    EXPECT_EQ(Take(GetBundleVersion()), c.expected) << c.plist;
  }
}

TEST_F(VersionUtilTest, InfoPlistValueForEachKindOfKey) {
  WriteInfoPlist("Name = \"Reels\"\nEmpty = \"\"\nFlag = true\nUnicode = \"\xc3\xa9t\xc3\xa9\"\n");
  struct Case {
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"Name", "Reels"}, {"Unicode", "\xc3\xa9t\xc3\xa9"}, {"Empty", std::nullopt},
      {"Flag", std::nullopt}, {"Missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Take(GetInfoPlistValue(c.key)), c.expected) << c.key;
}

TEST_F(VersionUtilTest, AnEmptyOrNullKeyIsNullWithoutReadingTheFile) {
  WriteInfoPlist("Name = \"Reels\"\n");
  int before = sim::MainBundle::Shared().lookups();
  EXPECT_EQ(GetInfoPlistValue(""), nullptr);
  EXPECT_EQ(GetInfoPlistValue(nullptr), nullptr);
  EXPECT_EQ(sim::MainBundle::Shared().lookups(), before);
  EXPECT_EQ(Take(GetInfoPlistValue("Name")), "Reels");
  EXPECT_EQ(sim::MainBundle::Shared().lookups(), before + 1);
}

}  // namespace
