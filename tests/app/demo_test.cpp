#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "content/pack/ContentPackager.h"
#include "core/files/GameUtility.h"
#include "core/settings/HostSettings.h"
#include "engine/PlayerPrefs.h"
#include "engine/assets/Texture2D.h"
#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

// The demo game runs end to end in the editor path, buys its product, and quits by itself after
// 30 frames, or once its lobby list is up when the fast clock outran the list's loading.
TEST(Demo, RunsItsMainScriptAndQuits) {
  reelhost::test::TempDir temp;
  fs::path cache = temp.path;
  std::string demo = std::string(REELHOST_SOURCE_DIR) + "/demo";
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
namespace {
// scripts/run-demo.sh, as ./run.sh runs it, in folders under `root`, on the real clock with a time
// limit far above the need.
reelhost::test::ProcessRun RunDemoOnTheDevicePath(const fs::path& root, const fs::path& streaming = {}) {
  const fs::path build = fs::path(REELHOST_PATH).parent_path().parent_path();
  const std::string script = std::string(REELHOST_SOURCE_DIR) + "/scripts/run-demo.sh";
  return reelhost::test::RunProcess(
      "env -u PROTO_PATH DEMO_STREAMING=" + reelhost::test::ShellQuote((streaming.empty() ? root / "stream" : streaming).string()) +
          " DEMO_CACHE=" + reelhost::test::ShellQuote((root / "cache").string()) + " " +
          reelhost::test::ShellQuote(script) + " " + reelhost::test::ShellQuote(build.string()) +
          " --frames 1000000 --seconds 120",
      240, true);
}
}  // namespace

TEST(Demo, RunsOnTheDevicePathFromItsInstalledPackage) {
  reelhost::test::TempDir temp;
  const fs::path root = temp.path;
  const fs::path build = fs::path(REELHOST_PATH).parent_path().parent_path();
  const std::string script = std::string(REELHOST_SOURCE_DIR) + "/scripts/run-demo.sh";
  auto run = [&] {
    auto result = RunDemoOnTheDevicePath(root);
    EXPECT_EQ(result.status, 0) << result.out;
    for (const char* fault : {"Unable to open archive file", "failed to load prefab"})
      EXPECT_EQ(result.out.find(fault), std::string::npos) << "'" << fault << "' in\n" << result.out;
    EXPECT_NE(result.out.find("scrolled to row 5"), std::string::npos) << "the lobby list came up:\n" << result.out;
    EXPECT_NE(result.out.find("demo | machine        3 reels settled"), std::string::npos) << result.out;
    engine::PrefsStore prefs(root / "cache/persistent/PlayerPrefs.txt");
    return prefs.GetInt("demoFrames");
  };
  EXPECT_GE(run(), 30);
  ASSERT_TRUE(fs::exists(root / "cache/screenshot.png")) << "the demo saved its screenshot under the data root";
  // The picture shows the machine: its cabinet on the right, red sevens on its reels, and the
  // lobby list on the left.
  engine::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.LoadImage(reelhost::test::ReadText(root / "cache/screenshot.png")));
  ASSERT_EQ(shot.width(), 1334);
  auto at = [&](int x, int yFromTop) { return shot.pixels()[static_cast<size_t>(yFromTop) * shot.width() + x]; };
  EXPECT_EQ(at(720, 600), (engine::Color32{71, 20, 92, 255})) << "the cabinet";
  int red = 0;
  for (int y = 180; y < 510; ++y)
    for (int x = 760; x < 1260; ++x) red += at(x, y).r > 200 && at(x, y).g < 60 && at(x, y).b < 70;
  EXPECT_GT(red, 2000) << "sevens on the reels";
  EXPECT_EQ(at(30, 700), (engine::Color32{51, 89, 153, 255})) << "a lobby row";
  fs::path content = root / "cache/Update/Content";
  EXPECT_TRUE(fs::exists(content / "lua/lua.bundle"));
  EXPECT_TRUE(fs::exists(content / "manifest.bundle"));
  EXPECT_TRUE(fs::exists(root / "cache/Update/version.json"));
  std::ofstream(content / "marker") << "an extraction would delete this";
  fs::remove(root / "cache/persistent/PlayerPrefs.txt");
  EXPECT_GE(run(), 30);
  EXPECT_TRUE(fs::exists(content / "marker"));
}

// The README's sample of a first run is a real run's: each of its lines is a line of the run's
// output, in order, where "..." inside a line stands for any text and a line "..." for any lines.
TEST(Demo, TheReadmesSampleRunIsARealRun) {
  const std::string readme = reelhost::test::ReadText(fs::path(REELHOST_SOURCE_DIR) / "README.md");
  const std::string opening = "shortened:\n\n```\n";
  const size_t from = readme.find(opening);
  ASSERT_NE(from, std::string::npos);
  const size_t start = from + opening.size(), end = readme.find("```", start);
  std::vector<std::string> sample;
  std::istringstream lines(readme.substr(start, end - start));
  for (std::string line; std::getline(lines, line);)
    if (line != "...") sample.push_back(line);
  ASSERT_GT(sample.size(), 5u);

  reelhost::test::TempDir temp;
  auto run = RunDemoOnTheDevicePath(temp.path, temp.path / "build/demo-streaming");  // as ./run.sh names it
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> out;
  std::istringstream outLines(run.out);
  for (std::string line; std::getline(outLines, line);) out.push_back(line);
  auto matches = [](const std::string& line, const std::string& pattern) {
    size_t at = 0, piece = 0;
    while (piece <= pattern.size()) {
      const size_t dots = pattern.find("...", piece);
      const std::string part = pattern.substr(piece, dots == std::string::npos ? std::string::npos : dots - piece);
      const size_t found = line.find(part, at);
      if (found == std::string::npos || (piece == 0 && found != 0)) return false;
      at = found + part.size();
      if (dots == std::string::npos) return at == line.size();
      piece = dots + 3;
    }
    return true;
  };
  size_t next = 0;
  for (const std::string& want : sample) {
    while (next < out.size() && !matches(out[next], want)) ++next;
    EXPECT_LT(next, out.size()) << "the README's line\n  " << want << "\nis not in the run's output (in order):\n" << run.out;
    if (next >= out.size()) return;
    ++next;
  }
}
