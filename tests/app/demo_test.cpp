#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;

// The demo game runs end to end in the editor path, buys its product, and quits by itself after
// 30 frames.
TEST(Demo, RunsItsMainScriptAndQuits) {
  char tmpl[] = "/tmp/reelhost-demo-XXXXXX";
  fs::path cache = mkdtemp(tmpl);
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
  EXPECT_EQ(prefs.GetInt("demoFrames"), 30);
  EXPECT_EQ(prefs.GetString("demoPurchase"), "0") << "the demo bought its product";
  fs::remove_all(cache);
}
