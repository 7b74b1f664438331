#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "app/HostApp.h"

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
  auto base = std::filesystem::temp_directory_path() / ("reelhost-cl-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "data");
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
  std::filesystem::remove_all(base);
}

TEST(HostApp, RunsTheFrameLimitAndExitsCleanly) {
  app::HostOptions o;
  o.fast = true;
  o.frames = 30;
  std::atomic<bool> stop{false};
  EXPECT_EQ(app::RunHost(o, stop), 0);
}
