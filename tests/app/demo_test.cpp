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
#include "tests/core/ProcessRun.h"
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

// The device path as ./run.sh runs it (scripts/run-demo.sh: the same package, the same host
// options, in folders of the test's own): the first start installs the packaged demo and scene 1
// runs Start.lua; the second start finds the content current and leaves the installed folder as
// it is. The demo quits by itself once its lobby list is up; the run is on the real clock with a
// time limit far above that, so a slow machine only makes it take longer.
TEST(Demo, RunsOnTheDevicePathFromItsInstalledPackage) {
  reelhost::test::TempDir temp;
  const fs::path root = temp.path;
  const fs::path build = fs::path(REELHOST_PATH).parent_path().parent_path();
  const std::string script = std::string(REELHOST_SOURCE_DIR) + "/scripts/run-demo.sh";
  auto run = [&] {
    auto result = reelhost::test::RunProcess(
        "env -u PROTO_PATH DEMO_STREAMING=" + reelhost::test::ShellQuote((root / "stream").string()) +
            " DEMO_CACHE=" + reelhost::test::ShellQuote((root / "cache").string()) + " " +
            reelhost::test::ShellQuote(script) + " " + reelhost::test::ShellQuote(build.string()) +
            " --frames 1000000 --seconds 120",
        240, true);
    EXPECT_EQ(result.status, 0) << result.out;
    for (const char* fault : {"Unable to open archive file", "failed to load prefab"})
      EXPECT_EQ(result.out.find(fault), std::string::npos) << "'" << fault << "' in\n" << result.out;
    EXPECT_NE(result.out.find("scrolled to row 5"), std::string::npos) << "the lobby list came up:\n" << result.out;
    engine::PrefsStore prefs(root / "cache/persistent/PlayerPrefs.txt");
    return prefs.GetInt("demoFrames");
  };
  EXPECT_GE(run(), 30);
  EXPECT_TRUE(fs::exists(root / "cache/screenshot.png")) << "the demo saved its screenshot under the data root";
  fs::path content = root / "cache/Update/Content";
  EXPECT_TRUE(fs::exists(content / "lua/lua.bundle"));
  EXPECT_TRUE(fs::exists(content / "manifest.bundle"));
  EXPECT_TRUE(fs::exists(root / "cache/Update/version.json"));
  std::ofstream(content / "marker") << "an extraction would delete this";
  fs::remove(root / "cache/persistent/PlayerPrefs.txt");
  EXPECT_GE(run(), 30);
  EXPECT_TRUE(fs::exists(content / "marker"));
}
