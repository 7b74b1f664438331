#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "content/ContentPackager.h"
#include "core/files/GameUtility.h"
#include "core/settings/HostSettings.h"
#include "engine/PlayerPrefs.h"
#include "tests/core/TempDir.h"

namespace fs = std::filesystem;

// The demo game runs end to end in the editor path, buys its product, and quits by itself after
// 30 frames, or once its lobby list is up when the fast clock outran the list's loading.
TEST(Demo, RunsItsMainScriptAndQuits) {
  reelhost::test::TempDir temp;
  fs::path cache = temp.path;
  std::string demo = std::string(REELHOST_SOURCE_DIR) + "/demo";
  setenv("PROTO_PATH", (demo + "/Lua/Proto").c_str(), 1);
  auto parsed = app::ParseCommandLine({"--platform", "osx-editor", "--data-path", demo, "--settings",
                                       demo + "/settings.json", "--cache-path", cache.string(), "--fast",
                                       "--frames", "300"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  app::HostOptions options = *parsed.options;
  ASSERT_EQ(app::ResolvePaths(options), "");
  std::atomic<bool> stop{false};
  EXPECT_EQ(app::RunHost(options, stop), 0);
  engine::PrefsStore prefs(fs::path(options.persistentPath) / "PlayerPrefs.txt");
  EXPECT_GE(prefs.GetInt("demoFrames"), 30);
  EXPECT_LT(prefs.GetInt("demoFrames"), 300) << "it quit by itself";
  EXPECT_EQ(prefs.GetString("demoPurchase"), "0") << "the demo bought its product";
}

// The device path: the first start installs the packaged demo and scene 1 runs Start.lua; the
// second start finds the content current and leaves the installed folder as it is.
TEST(Demo, RunsOnTheDevicePathFromItsInstalledPackage) {
  reelhost::test::TempDir temp;
  fs::path root = temp.path;
  std::string demo = std::string(REELHOST_SOURCE_DIR) + "/demo";
  setenv("PROTO_PATH", (demo + "/Lua/Proto").c_str(), 1);
  core::HostSettings settings;
  settings.LoadFile(demo + "/settings.json");
  content::ContentPackager(content::ScriptPacker::FromSettings(settings)).Pack(demo, root / "stream");
  auto run = [&] {
    auto parsed = app::ParseCommandLine({"--data-path", demo, "--streaming-path", (root / "stream").string(),
                                         "--settings", demo + "/settings.json", "--cache-path",
                                         (root / "cache").string(), "--fast", "--frames", "300"});
    EXPECT_TRUE(parsed.options) << parsed.error;
    app::HostOptions options = *parsed.options;
    EXPECT_EQ(app::ResolvePaths(options), "");
    std::atomic<bool> stop{false};
    EXPECT_EQ(app::RunHost(options, stop), 0);
    engine::PrefsStore prefs(fs::path(options.persistentPath) / "PlayerPrefs.txt");
    return prefs.GetInt("demoFrames");
  };
  const auto quitItself = testing::AllOf(testing::Ge(30), testing::Lt(300));
  EXPECT_THAT(run(), quitItself);
  EXPECT_TRUE(fs::exists(root / "cache/screenshot.png")) << "the demo saved its screenshot under the data root";
  fs::path content = root / "cache/Update/Content";
  EXPECT_TRUE(fs::exists(content / "lua/lua.bundle"));
  EXPECT_TRUE(fs::exists(root / "cache/Update/version.json"));
  std::ofstream(content / "marker") << "an extraction would delete this";
  fs::remove(root / "cache/persistent/PlayerPrefs.txt");
  EXPECT_THAT(run(), quitItself);
  EXPECT_TRUE(fs::exists(content / "marker"));
  core::GameUtility::SetPackageRoot(std::nullopt);
}
