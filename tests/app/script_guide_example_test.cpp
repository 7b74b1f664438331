// The scripting guide's example game runs as the guide says: its files are taken from
// docs/scripting.md into a game folder and the real executable runs them against a loopback
// game server: twice in the editor path (the second run sees the first run's player preference),
// and once on the device path from the content package the packer makes of the folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/HostProcess.h"
#include "tests/app/ScriptGuide.h"
#include "tests/support/TempDir.h"
#include "tests/net/TestGameServer.h"

namespace fs = std::filesystem;
using reelhost::test::HostRun;
using reelhost::test::RunHostProcess;

using reelhost::test::InOrder;

namespace {

constexpr uint16_t kSpinRequest = 101, kSpinAnswer = 102;

// The game server of the example: answers every spin request with its own body.
class EchoServer {
 public:
  EchoServer() {
    server_.onPacket = [](nettest::TestGameServer& s, const nettest::PeerPacket& p) {
      if (p.id == kSpinRequest) s.Send(kSpinAnswer, p.body);
    };
    pump_ = std::thread([this] {
      while (!stop_) {
        server_.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~EchoServer() { Stop(); }
  uint16_t Port() const { return server_.EndPoint().Port; }
  // What the clients sent; stops the server first.
  const std::vector<nettest::PeerPacket>& Received() {
    Stop();
    return server_.Received();
  }

 private:
  void Stop() {
    stop_ = true;
    if (pump_.joinable()) pump_.join();
  }

  nettest::TestGameServer server_;
  std::atomic<bool> stop_{false};
  std::thread pump_;
};

// The guide's example in a game folder of its own, with its game server.
struct GuideGame {
  reelhost::test::TempDir game;
  EchoServer server;
  std::string env;
  GuideGame() {
    const auto files = reelhost::test::GuideGameFiles(reelhost::test::ReadGuide(), "");
    for (const char* name : {"Lua/Main.lua", "Lua/Start.lua", "settings.json"})
      EXPECT_TRUE(files.count(name)) << name << " in the guide";
    for (const auto& [name, body] : files) {
      fs::create_directories((game.path / name).parent_path());
      std::ofstream(game.path / name, std::ios::binary) << body;
    }
    env = "PROTO_PATH=" + reelhost::test::ShellQuote(game / "Lua/Proto") +
          " GUIDE_SERVER_PORT=" + std::to_string(server.Port());
  }
  // The run ends by the example's own quit; the limits only bound a broken one.
  HostRun Run(std::vector<std::string> args) const {
    const std::vector<std::string> common = {"--data-path", game.path.string(), "--settings", game / "settings.json",
                                             "--cache-path", game / "cache", "--seconds", "30"};
    args.insert(args.end(), common.begin(), common.end());
    return RunHostProcess(args, 60, env);
  }
  std::string Port() { return std::to_string(server.Port()); }
};

TEST(ScriptGuide, TheExampleGameRunsAgainstAGameServerAndQuitsCleanly) {
  GuideGame g;
  const HostRun first = g.Run({"--platform", "osx-editor"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(InOrder(first.out, {"guide | main: platform 0, editor true", "guide | awake: Machine",
                                  "guide | title: Lucky Sevens", "guide | prefs: run 1",
                                  "guide | json: bet 10, 3 reels", "guide | request: ",
                                  "guide | server: connected to 127.0.0.1:" + g.Port(),
                                  "guide | server: answer 102, bet 10, signature ok", "guide | quit after "}));
  EXPECT_NE(first.err.find("reelhost: 0 script errors"), std::string::npos) << first.err;

  const HostRun second = g.Run({"--platform", "osx-editor"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(InOrder(second.out, {"guide | prefs: run 2", "guide | server: answer 102"}));

  const auto& received = g.server.Received();
  ASSERT_EQ(received.size(), 2u) << "one spin request per run";
  EXPECT_EQ(received[0].id, kSpinRequest);
  const std::string body(received[0].body.begin(), received[0].body.end());
  EXPECT_NE(body.find("player-1@REELHOST-IOS"), std::string::npos) << "the request carries the tagged player";
}

// The device path as the guide tells it: `reelpack package` makes the content package, the first
// start installs it and the start script starts the game.
TEST(ScriptGuide, TheExampleGameRunsOnTheDevicePathFromItsPackage) {
  GuideGame g;
  const fs::path reelpack = fs::path(REELHOST_PATH).parent_path().parent_path() / "tools/reelpack/reelpack";
  ASSERT_TRUE(fs::exists(reelpack)) << reelpack << " is built with the host (cmake --build BUILD)";
  const std::string pack = reelhost::test::ShellQuote(reelpack.string()) + " package --source " +
                           reelhost::test::ShellQuote(g.game.path.string()) + " --out " +
                           reelhost::test::ShellQuote(g.game / "streaming") + " >/dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  const HostRun run = g.Run({"--streaming-path", g.game / "streaming"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(InOrder(run.out, {"PackageInstaller: installed", "guide | start: device path, Run(true)",
                                "guide | main: platform 8, editor false", "guide | prefs: run 1",
                                "guide | server: answer 102, bet 10, signature ok", "guide | quit after "}));
  EXPECT_NE(run.err.find("reelhost: 0 script errors"), std::string::npos) << run.err;
}

TEST(ScriptGuide, TheExampleFilesAreFoundByTheirMarks) {
  const auto files = reelhost::test::GuideFiles(
      "text\n```lua\n-- file: Lua/Main.lua\nfunction Main() end\n```\n```proto\n// file: Lua/Proto/a.proto\n"
      "syntax = \"proto3\";\n```\n```json file=settings.json\n{}\n```\n```lua\nprint('not a file')\n```\n");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("Lua/Main.lua"), "-- file: Lua/Main.lua\nfunction Main() end\n");
  EXPECT_EQ(files.at("Lua/Proto/a.proto"), "// file: Lua/Proto/a.proto\nsyntax = \"proto3\";\n");
  EXPECT_EQ(files.at("settings.json"), "{}\n");
}

}  // namespace
