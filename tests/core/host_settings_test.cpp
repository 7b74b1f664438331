#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings/HostSettings.h"
#include "tests/support/TempDir.h"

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
    EXPECT_STREQ(e.what(), "setting 'signingSalt' is missing (add it to the settings file)");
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

// The settings file is read as strict JSON: what the lenient codec would skip or read as null is
// an error that names the line, and the settings stay as they were.
TEST(HostSettingsTest, StrictJsonFaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"{\"a\":\"x\"}\ngarbage", "line 2, column 1"},                   // trailing text
      {"{\"a\":\"x\"\n \"b\":\"y\"}", "line 2, column 2"},               // missing comma
      {"{\"a\":\"x\",\n\"a\":\"y\"}", "line 2, column 1"},               // repeated key
      {"{\"a\":\"x\",}", "line 1, column 10"},                          // trailing comma
      {"{\"a\":\"x\",,\"b\":\"y\"}", "line 1, column 10"},                // doubled comma
      {"{\"a\":nope}", "line 1, column 6"},                             // unknown word
      {"{\"a\":1e}", "line 1, column 6"},                               // bad number
      {"{\"a\":007}", "line 1, column 6"},                              // leading zero
      {"{\"a\":\"x\\q\"}", "line 1, column 8"},                         // unknown escape
      {"{\"a\":\"x\n\"}", "line 1, column 8"},                           // raw line break in a text
      {"{a:\"x\"}", "line 1, column 2"},                                // key without quotes
      {"{\"a\":\"x\"", "line 1, column 9"},                             // unclosed
      {"{\"a\":\"x\"} {\"b\":\"y\"}", "line 1, column 11"},               // a second document
  };
  HostSettings s;
  s.Set("keep", "me");
  for (const auto& c : cases) {
    try {
      s.LoadText(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const SettingsFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << c.text << ": " << e.what();
    }
    EXPECT_EQ(s.Get("keep"), "me") << c.text;
    EXPECT_EQ(s.Get("a"), std::nullopt) << c.text;
  }
  // Strict JSON the lenient reader also takes still loads, escapes and exponents included.
  s.LoadText(" {\r\n\t\"a\" : \"\\u00e9\\n\" , \"n\" : -1.5e2 , \"z\" : 0 }\n");
  EXPECT_EQ(s.Get("a"), "\xC3\xA9\n");
  EXPECT_EQ(s.Get("n"), "-150");
  EXPECT_EQ(s.Get("z"), "0");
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

// Editors write a UTF-8 byte-order mark at the start of a file; only that one leading mark is skipped.
TEST(HostSettingsTest, ALeadingByteOrderMarkIsSkipped) {
  reelhost::test::TempDir temp;
  const auto path = temp.path / "settings.json";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF{\"scriptKey\": \"k\"}";
  HostSettings s;
  s.LoadFile(path);
  EXPECT_EQ(s.Get("scriptKey"), "k");
  s.LoadText("\xEF\xBB\xBF{\"n\": 1}");
  EXPECT_EQ(s.Get("n"), "1");
  EXPECT_THROW(s.LoadText("\xEF\xBB\xBF\xEF\xBB\xBF{}"), SettingsFileError) << "a second mark is text";
  EXPECT_THROW(s.LoadText("{} \xEF\xBB\xBF"), SettingsFileError);
  EXPECT_EQ(s.Get("n"), "1");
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
