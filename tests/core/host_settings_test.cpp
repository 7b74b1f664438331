#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/HostSettings.h"
#include "tests/core/TempDir.h"

namespace core {
namespace {

TEST(HostSettingsTest, LoadsTextsNumbersAndBooleans) {
  HostSettings s;
  s.LoadText(R"({"signingSalt":"pepper","port":8080,"ratio":0.5,"debug":true,"unset":null})");
  EXPECT_EQ(s.Get("signingSalt"), "pepper");
  EXPECT_EQ(s.Get("port"), "8080");
  EXPECT_EQ(s.Get("ratio"), "0.5");
  EXPECT_EQ(s.Get("debug"), "true");
  EXPECT_EQ(s.Get("unset"), std::nullopt);
  EXPECT_EQ(s.Get("missing"), std::nullopt);
}

TEST(HostSettingsTest, RequireNamesTheMissingKey) {
  HostSettings s;
  s.Set("scriptKey", "0123456789abcdef");
  EXPECT_EQ(s.Require("scriptKey"), "0123456789abcdef");
  try {
    s.Require("signingSalt");
    FAIL();
  } catch (const MissingSettingError& e) {
    EXPECT_EQ(e.key(), "signingSalt");
    EXPECT_STREQ(e.what(), "setting \"signingSalt\" is missing (add it to the settings file)");
  }
  s.Remove("scriptKey");
  EXPECT_THROW(s.Require("scriptKey"), MissingSettingError);
}

TEST(HostSettingsTest, LoadReplacesAndSetOverrides) {
  HostSettings s;
  s.Set("old", "1");
  s.LoadText(R"({"a":"x"})");
  EXPECT_EQ(s.Get("old"), std::nullopt);
  s.Set("a", "y");
  EXPECT_EQ(s.Get("a"), "y");
}

TEST(HostSettingsTest, BadDocumentsLeaveSettingsUnchanged) {
  const char* bad[] = {
      "",                  // empty
      "[1,2]",             // not an object
      R"({"a" "x"})",      // missing colon reads as null
      R"({"a":"x")",       // unclosed
      R"({"a":{"b":1}})",  // nested object
      R"({"a":[1]})",      // list
  };
  HostSettings s;
  s.Set("keep", "me");
  for (const char* text : bad) {
    EXPECT_THROW(s.LoadText(text), SettingsFileError) << text;
    EXPECT_EQ(s.Get("keep"), "me") << text;
  }
}

TEST(HostSettingsTest, LoadsAFile) {
  reelhost::test::TempDir temp;
  auto dir = temp.path;
  auto path = dir / "settings.json";
  std::ofstream(path) << R"({"errorReportUrl":"http://127.0.0.1:9/report?"})";
  HostSettings s;
  s.LoadFile(path);
  EXPECT_EQ(s.Require("errorReportUrl"), "http://127.0.0.1:9/report?");
  try {
    s.LoadFile(dir / "absent.json");
    FAIL();
  } catch (const SettingsFileError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.json"), std::string::npos) << e.what();
  }
  EXPECT_EQ(s.Get("errorReportUrl"), "http://127.0.0.1:9/report?");
}

TEST(HostSettingsTest, DemoSettingsHoldTheSigningSalt) {
  HostSettings s;
  s.LoadFile(std::filesystem::path(REELHOST_SOURCE_DIR) / "demo" / "settings.json");
  EXPECT_FALSE(s.Require("signingSalt").empty());
}

TEST(HostSettingsTest, InstanceIsOneObject) {
  EXPECT_EQ(&HostSettings::Instance(), &HostSettings::Instance());
}

}  // namespace
}  // namespace core
