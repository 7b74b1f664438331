// The scripting guide's example game runs as the guide says: its files are taken from
// docs/scripting.md into a game folder and the real executable runs them against a loopback
// game server, twice (the second run sees the first run's player preference).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/HostProcess.h"
#include "tests/app/ScriptGuide.h"
#include "tests/core/TempDir.h"
#include "tests/net/TestGameServer.h"

namespace fs = std::filesystem;
using reelhost::test::HostRun;
using reelhost::test::RunHostProcess;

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

// The lines of `out`, in order, each found after the one before.
::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& line : lines) {
    size_t found = out.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "no \"" << line << "\" (in order) in the output:\n" << out;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

TEST(ScriptGuide, TheExampleGameRunsAgainstAGameServerAndQuitsCleanly) {
  const auto files = reelhost::test::GuideFiles(reelhost::test::ReadGuide());
  for (const char* name : {"Lua/Main.lua", "settings.json"}) ASSERT_TRUE(files.count(name)) << name << " in the guide";
  reelhost::test::TempDir game;
  for (const auto& [name, body] : files) {
    fs::create_directories((game.path / name).parent_path());
    std::ofstream(game.path / name, std::ios::binary) << body;
  }
  EchoServer server;
  const std::string env = "PROTO_PATH=" + reelhost::test::ShellQuote(game / "Lua/Proto") +
                          " GUIDE_SERVER_PORT=" + std::to_string(server.Port());
  auto run = [&] {
    return RunHostProcess({"--platform", "osx-editor", "--data-path", game.path.string(), "--settings",
                           game / "settings.json", "--cache-path", game / "cache", "--seconds", "30"},
                          60, env);
  };
  const HostRun first = run();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(InOrder(first.out, {"guide | main: platform 0, editor true", "guide | awake: Machine",
                                  "guide | prefs: run 1", "guide | json: bet 10, 3 reels",
                                  "guide | request: ", "guide | server: connected to 127.0.0.1:" +
                                                           std::to_string(server.Port()),
                                  "guide | server: answer 102, bet 10, signature ok", "guide | quit after "}));
  EXPECT_NE(first.err.find("reelhost: 0 script errors"), std::string::npos) << first.err;

  const HostRun second = run();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(InOrder(second.out, {"guide | prefs: run 2", "guide | server: answer 102"}));

  const auto& received = server.Received();
  ASSERT_EQ(received.size(), 2u) << "one spin request per run";
  EXPECT_EQ(received[0].id, kSpinRequest);
  const std::string body(received[0].body.begin(), received[0].body.end());
  EXPECT_NE(body.find("player-1@REELHOST-IOS"), std::string::npos) << "the request carries the tagged player";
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
