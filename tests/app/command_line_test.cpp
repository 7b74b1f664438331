#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "tests/support/TempDir.h"

using app::ParseCommandLine;
using engine::RuntimePlatform;

TEST(CommandLine, GoodOptions) {
  auto r = ParseCommandLine({"--data-path", "/d", "--platform", "osx-editor", "--resources-mode", "--frames", "30",
                             "--seconds", "2.5", "--fast", "--settings", "s.json"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->dataPath, "/d");
  EXPECT_EQ(r.options->platform, RuntimePlatform::OSXEditor);
  EXPECT_TRUE(r.options->resourcesMode);
  EXPECT_EQ(r.options->frames, 30);
  EXPECT_DOUBLE_EQ(r.options->seconds, 2.5);
  EXPECT_TRUE(r.options->fast);
  EXPECT_TRUE(r.options->settingsGiven);
  EXPECT_EQ(ParseCommandLine({"--platform", "windows-editor"}).options->platform, RuntimePlatform::WindowsEditor);
  EXPECT_EQ(ParseCommandLine({}).options->platform, RuntimePlatform::IPhonePlayer);
}

TEST(CommandLine, BadOptionsGiveOneLine) {
  const std::vector<std::vector<std::string>> bad{
      {"--bogus"},           {"--frames"},          {"--frames", "-1"},   {"--frames", "3x"},
      {"--seconds", "nan"},  {"--seconds", "-2"},   {"--platform", "ps5"}, {"--data-path"},
      {"--data-path", ""},   {"positional"},
  };
  for (const auto& args : bad) {
    auto r = ParseCommandLine(args);
    EXPECT_FALSE(r.options) << args[0];
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLine, FoldersAreCheckedOrMade) {
  reelhost::test::TempDir temp;
  auto base = temp.path;
  std::filesystem::create_directories(base / "data" / "StreamingAssets");
  app::HostOptions o;
  o.dataPath = (base / "data").string();
  o.cachePath = (base / "cache").string();
  EXPECT_EQ(app::ResolvePaths(o), "");
  EXPECT_TRUE(std::filesystem::is_directory(base / "cache" / "persistent"));
  EXPECT_EQ(o.streamingPath, (base / "data" / "StreamingAssets").string());

  app::HostOptions missing;
  missing.dataPath = (base / "nope").string();
  EXPECT_NE(app::ResolvePaths(missing), "");
  app::HostOptions badStreaming = o;
  badStreaming.streamingPath = (base / "nope").string();
  EXPECT_NE(app::ResolvePaths(badStreaming), "");
  app::HostOptions badSettings = o;
  badSettings.settingsFile = (base / "nope.json").string();
  badSettings.settingsGiven = true;
  EXPECT_NE(app::ResolvePaths(badSettings), "");
}

TEST(CommandLine, DefaultFoldersArePerUser) {
  reelhost::test::TempDir temp;
  ::setenv("XDG_CACHE_HOME", (temp / "xc").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp / "xd").c_str(), 1);
  EXPECT_EQ(app::UserFolder("XDG_CACHE_HOME", ".cache"), temp.path / "xc" / "reelhost");
  ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  ::setenv("HOME", (temp / "home").c_str(), 1);
  EXPECT_EQ(app::UserFolder("XDG_CACHE_HOME", ".cache"), temp.path / "home" / ".cache" / "reelhost");

  app::HostOptions o;
  o.dataPath = temp.path.string();
  o.platform = RuntimePlatform::OSXEditor;
  ASSERT_EQ(app::ResolvePaths(o), "");
  const std::string game = app::GameFolderName(o.dataPath);
  EXPECT_EQ(o.cachePath, (temp.path / "home" / ".cache" / "reelhost" / game).string());
  EXPECT_EQ(o.persistentPath, (temp.path / "xd" / "reelhost" / game).string());
  EXPECT_TRUE(o.foldersDefaulted);
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

TEST(CommandLine, EachGameGetsDefaultFoldersOfItsOwn) {
  reelhost::test::TempDir temp;
  for (const char* dir : {"a/slots", "b/slots", "c/my game#1"}) std::filesystem::create_directories(temp / dir);
  const std::string a = app::GameFolderName((temp / "a/slots"));
  EXPECT_TRUE(a.starts_with("slots-")) << a;
  EXPECT_NE(a, app::GameFolderName((temp / "b/slots")));  // same name, other game
  EXPECT_EQ(a, app::GameFolderName((temp / "a/slots/")));
  EXPECT_EQ(a, app::GameFolderName((temp / "a/../a/slots")));
  EXPECT_TRUE(app::GameFolderName((temp / "c/my game#1")).starts_with("my_game_1-"));
  EXPECT_TRUE(app::GameFolderName("/").starts_with("game-"));
}

TEST(CommandLine, TheDevicePathNeedsItsStreamingFolder) {
  reelhost::test::TempDir temp;
  app::HostOptions device;
  device.dataPath = temp.path.string();
  device.cachePath = (temp / "cache");
  const std::string error = app::ResolvePaths(device);
  EXPECT_NE(error.find("streaming folder '" + (temp / "StreamingAssets") + "' does not exist"),
            std::string::npos) << error;
  EXPECT_FALSE(device.foldersDefaulted);
  for (auto [platform, resources] : {std::pair{RuntimePlatform::OSXEditor, false},
                                     {RuntimePlatform::WindowsEditor, false}, {RuntimePlatform::IPhonePlayer, true}}) {
    app::HostOptions o;
    o.dataPath = temp.path.string();
    o.cachePath = (temp / "cache");
    o.platform = platform;
    o.resourcesMode = resources;
    EXPECT_EQ(app::ResolvePaths(o), "");
  }
}

TEST(CommandLine, AnUnknownPlatformListsTheNames) {
  EXPECT_EQ(ParseCommandLine({"--platform", "wii"}).error,
            "reelhost: unknown platform 'wii' (one of osx-editor, windows-editor, iphone, android, linux)");
}

TEST(CommandLine, AnOptionThatNeedsAValueRefusesTheNextOption) {
  auto r = ParseCommandLine({"--cache-path", "--fast"});
  EXPECT_FALSE(r.options);
  EXPECT_EQ(r.error, "reelhost: --cache-path needs a value, not the option '--fast'");
  EXPECT_TRUE(ParseCommandLine({"--version"}).options->version);
}

TEST(HostApp, RunsTheFrameLimitAndExitsCleanly) {
  reelhost::test::TempDir temp;
  std::filesystem::create_directories(temp.path / "Lua");
  std::ofstream(temp.path / "Lua" / "Main.lua") << "function Main() end";
  app::HostOptions o;
  o.platform = RuntimePlatform::OSXEditor;
  o.dataPath = temp.path.string();
  o.cachePath = temp / "cache";
  o.fast = true;
  o.frames = 30;
  ASSERT_EQ(app::ResolvePaths(o), "");
  std::atomic<bool> stop{false};
  EXPECT_EQ(app::RunHost(o, stop), 0);
}
