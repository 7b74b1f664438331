// The scripting guide's second example, the lobby screen, runs as the guide says: its files are
// taken from docs/scripting.md into a game folder (with the demo's coin as the picture the guide
// tells the reader to copy) and the real executable runs them in the editor and, packed by
// reelpack, on the device path. The script clicks its button through the engine's input and saves
// a screenshot, which must be the screen the guide describes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "tests/app/HostProcess.h"
#include "tests/app/ScriptGuide.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using reelhost::test::HostRun;
using reelhost::test::RunHostProcess;
using reelhost::test::ShellQuote;

using reelhost::test::InOrder;

namespace {

// The lobby example in a game folder of its own.
struct LobbyGame {
  reelhost::test::TempDir game;
  LobbyGame() {
    const auto files = reelhost::test::GuideGameFiles(reelhost::test::ReadGuide(), reelhost::test::kScreenExampleFolder);
    for (const char* name : {"Lua/Main.lua", "Lua/Start.lua", "Lua/Lobby/LobbyScreen.lua", "Lua/Lobby/MachineList.lua",
                             "Resources/bundles.json", "Resources/prefabs/Lobby/Coin.prefab"})
      EXPECT_TRUE(files.count(name)) << "lobby/" << name << " in the guide";
    for (const auto& [name, body] : files) game.Write(name, body);
    fs::create_directories(game.path / "Resources/art");
    fs::copy_file(fs::path(REELHOST_SOURCE_DIR) / "demo/Resources/common/coin.png", game.path / "Resources/art/coin.png");
  }
  // The run ends by the example's own quit; the limits only bound a broken one.
  HostRun Run(std::vector<std::string> args) const {
    const std::vector<std::string> common = {"--data-path", game.path.string(), "--cache-path", game / "cache",
                                             "--seconds", "60"};
    args.insert(args.end(), common.begin(), common.end());
    return RunHostProcess(args, 120);
  }
  // `reelpack package`, as the guide gives it; the streaming folder it wrote.
  std::string Pack() const {
    const fs::path reelpack = fs::path(REELHOST_PATH).parent_path().parent_path() / "tools/reelpack/reelpack";
    EXPECT_TRUE(fs::exists(reelpack)) << reelpack << " is built with the host (cmake --build BUILD)";
    const std::string command = ShellQuote(reelpack.string()) + " package --source " + ShellQuote(game.path.string()) +
                                " --out " + ShellQuote(game / "streaming") + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return game / "streaming";
  }
};

// The file the run says it saved its screen to.
std::string SavedScreenshot(const std::string& out) {
  const std::string mark = "ScreenshotSaver: saved the screen to ";
  const size_t at = out.find(mark);
  if (at == std::string::npos) return {};
  const size_t end = out.find('\n', at);
  return out.substr(at + mark.size(), end - at - mark.size());
}

bool Near(engine::Color32 c, int r, int g, int b) {
  return std::abs(c.r - r) <= 4 && std::abs(c.g - g) <= 4 && std::abs(c.b - b) <= 4;
}

// The screenshot decodes, is the screen's size and shows the guide's layout at 1334 x 750: the
// background, the title's white letters, the first row's stripe, the picture and the button.
void ExpectLobbyScreen(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "no screenshot " << file;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(picture.LoadImage(bytes)) << file << " is not a picture";
  ASSERT_EQ(picture.width(), 1334);
  ASSERT_EQ(picture.height(), 750);
  // Rows from the top, as the guide's positions: the background colour (0.05, 0.06, 0.1).
  EXPECT_TRUE(Near(picture.GetPixel(800, 400), 13, 15, 26)) << "the background between the list and the picture";
  int white = 0;  // the title "Lucky Lobby", 56 units high, centred 20..100 from the top
  for (int y = 20; y < 100; ++y)
    for (int x = 400; x < 934; ++x) {
      const auto c = picture.GetPixel(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
    }
  EXPECT_GT(white, 1000) << "the title's letters";
  EXPECT_TRUE(Near(picture.GetPixel(620, 170), 51, 89, 153)) << "row 0's stripe (0.2, 0.35, 0.6), 138..182 from the top";
  EXPECT_TRUE(Near(picture.GetPixel(620, 220), 38, 64, 115)) << "row 1's stripe (0.15, 0.25, 0.45)";
  const auto coin = picture.GetPixel(1146, 299);  // the picture: 1018..1274 x 140..396, below its sheen
  EXPECT_TRUE(coin.r > 200 && coin.g > 150 && coin.b < 80) << "the coin's yellow, got " << int(coin.r) << ","
                                                         << int(coin.g) << "," << int(coin.b);
  // The button (0.85, 0.2, 0.2), 600..690 from the top, tinted by its state colour under the pointer.
  const auto button = picture.GetPixel(1030, 680);
  EXPECT_TRUE(button.r > 150 && button.g < 70 && button.b < 70)
      << "the button's red, got " << int(button.r) << "," << int(button.g) << "," << int(button.b);
}

const std::vector<std::string> kScreenLines = {
    "lobby | list: 20 rows, rows 0 to 11 shown, row 1 at 58, content 1010",
    "lobby | button: from (1018.00, 60.00, 0.00) to (1274.00, 150.00, 0.00), pressing it",
    "lobby | button: clicked, the status reads 'Spins: 1'",
};

TEST(ScriptGuideScreen, TheLobbyRunsInTheEditorClicksItsButtonAndSavesItsScreen) {
  LobbyGame g;
  const HostRun run = g.Run({"--platform", "osx-editor"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(InOrder(run.out, {"lobby | main: platform 0, data root " + (g.game / "cache/persistent"),
                                "lobby | picture: 96 x 96 pixels", "lobby | picture by path: none"}));
  EXPECT_TRUE(InOrder(run.out, kScreenLines));
  EXPECT_TRUE(InOrder(run.out, {"ScreenshotSaver: saved the screen to ", "lobby | quit"}));
  EXPECT_NE(run.err.find("reelhost: 0 script errors"), std::string::npos) << run.err;
  EXPECT_EQ(SavedScreenshot(run.out), g.game / "cache/persistent/screenshot.png") << "the data root of osx-editor";
  ExpectLobbyScreen(g.game / "cache/persistent/screenshot.png");
}

TEST(ScriptGuideScreen, TheLobbyRunsOnTheDevicePathFromItsPackage) {
  LobbyGame g;
  const std::string streaming = g.Pack();
  const HostRun run = g.Run({"--streaming-path", streaming});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(InOrder(run.out, {"PackageInstaller: installed", "lobby | start: device path",
                                "lobby | main: platform 8, data root " + (g.game / "cache")}));
  EXPECT_TRUE(InOrder(run.out, kScreenLines));
  EXPECT_TRUE(InOrder(run.out, {"lobby | picture: 96 x 96 pixels", "lobby | picture by path: 96 x 96 pixels",
                                "ScreenshotSaver: saved the screen to ", "lobby | quit"}));
  EXPECT_EQ(run.out.find("lobby | no click"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("reelhost: 0 script errors"), std::string::npos) << run.err;
  EXPECT_EQ(SavedScreenshot(run.out), g.game / "cache/screenshot.png") << "the data root of iphone";
  ExpectLobbyScreen(g.game / "cache/screenshot.png");
}

// The guide's table of data roots: where the screenshot, the game log and the installed content go
// on the other platforms.
TEST(ScriptGuideScreen, TheScreenshotAndTheLogGoToThePlatformsDataRoot) {
  struct Case {
    const char* platform;
    bool packed;
    const char* root;  // below the game folder ("" for the game folder itself)
  };
  for (const Case& c : {Case{"windows-editor", false, ""}, Case{"android", true, "cache"}, Case{"linux", true, ""}}) {
    SCOPED_TRACE(c.platform);
    LobbyGame g;
    std::vector<std::string> args = {"--platform", c.platform};
    if (c.packed) {
      args.push_back("--streaming-path");
      args.push_back(g.Pack());
    }
    const HostRun run = g.Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(InOrder(run.out, kScreenLines));
    const fs::path root = fs::path(g.game.path) / c.root;
    EXPECT_EQ(fs::path(SavedScreenshot(run.out)), root / "screenshot.png");
    EXPECT_TRUE(fs::is_directory(root / "Logs")) << "the game log under the data root";
    if (c.packed) {
      EXPECT_TRUE(fs::is_directory(root / "Update/Content")) << "the installed content under the data root";
    }
    ExpectLobbyScreen(root / "screenshot.png");
  }
}

TEST(ScriptGuideScreen, EachExampleTakesTheFilesOfItsOwnFolder) {
  const std::string markdown =
      "```lua\n-- file: Lua/Main.lua\nfirst\n```\n```lua\n-- file: lobby/Lua/Main.lua\nsecond\n```\n"
      "```json file=lobby/Resources/bundles.json\n{}\n```\n";
  const auto first = reelhost::test::GuideGameFiles(markdown, "");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.at("Lua/Main.lua"), "-- file: Lua/Main.lua\nfirst\n");
  const auto lobby = reelhost::test::GuideGameFiles(markdown, reelhost::test::kScreenExampleFolder);
  ASSERT_EQ(lobby.size(), 2u);
  EXPECT_EQ(lobby.at("Lua/Main.lua"), "-- file: lobby/Lua/Main.lua\nsecond\n");
  EXPECT_EQ(lobby.at("Resources/bundles.json"), "{}\n");
}

}  // namespace
