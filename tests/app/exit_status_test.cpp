// The executable's exit status: a failed start-up ends the run with 1 and one line naming the
// cause; script errors later in the run leave it running and end it with 1 and their number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/app/HostProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using reelhost::test::RunHostProcess;
using reelhost::test::TempDir;

namespace {

// A game folder whose Lua/Main.lua holds `main` (no file at all when `main` is null).
struct Game {
  TempDir dir;
  explicit Game(const char* main) {
    fs::create_directories(dir.path / "Lua");
    if (main) std::ofstream(dir.path / "Lua" / "Main.lua") << main;
  }
  reelhost::test::HostRun Run(const std::string& frames = "200") const {
    return RunHostProcess({"--platform", "osx-editor", "--data-path", dir.path.string(), "--cache-path",
                           dir / "cache", "--fast", "--frames", frames});
  }
};

int LinesWith(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

struct StartupCase {
  const char* name;
  const char* main;   // the main script, or null for none
  const char* cause;  // what the stderr line names
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class FailedStartup : public ::testing::TestWithParam<StartupCase> {};

TEST_P(FailedStartup, EndsTheRunWithStatusOneAndOneLineNamingTheCause) {
  const StartupCase& c = GetParam();
  Game game(c.main);
  auto run = game.Run("100000");  // would take far longer than the bound if the run went on
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LinesWith(run.err, "reelhost: start-up failed: "), 1) << run.err;
  EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStartup,
    ::testing::Values(StartupCase{"SyntaxError", "function Main( end", "the main script failed"},
                      StartupCase{"MainRaises", "function Main() error('no luck today') end", "no luck today"},
                      StartupCase{"NoMainFunction", "local x = 1", "defines no function Main"},
                      StartupCase{"NoMainScript", nullptr, "the main script failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExitStatus, ACleanRunExitsZeroAndSaysNoScriptErrors) {
  Game game("function Main() UpdateBeat:Add(function() if Time.frameCount > 3 then Application.Quit() end end) end");
  auto run = game.Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("reelhost: 0 script errors"), std::string::npos) << run.err;
}

TEST(ExitStatus, ScriptErrorsLaterInTheRunAreCountedAndTheRunGoesOn) {
  Game game(R"(
    local n = 0
    function Main()
      UpdateBeat:Add(function()
        n = n + 1
        if n == 2 or n == 4 then error("bad frame " .. n) end
        if n == 10 then print("still running at " .. n); Application.Quit() end
      end)
    end)");
  auto run = game.Run();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("still running at 10"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bad frame 4"), std::string::npos) << "script errors are logged";
  EXPECT_NE(run.err.find("reelhost: 2 script errors"), std::string::npos) << run.err;
}

TEST(ExitStatus, CallbackErrorsTheGameCatchesAreLoggedButLeaveAZeroStatus) {
  Game game(R"(
    T = { f = function() error('handled in f') end }
    function Main()
      print('echo ok', pcall(ManagerAccess.EchoText, 'abc', function() error('handled in echo') end))
      print('call ok', pcall(GameUtility.CallScriptFunction, 'T', 'f'))
      UpdateBeat:Add(function() if Time.frameCount > 3 then Application.Quit() end end)
    end)");
  auto run = game.Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("reelhost: 0 script errors"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("handled in echo"), std::string::npos) << "still logged: " << run.out;
  EXPECT_NE(run.out.find("handled in f"), std::string::npos) << run.out;
}

TEST(ExitStatus, TheDevicePathWithoutContentFailsItsStartUp) {
  Game game(nullptr);
  std::filesystem::create_directories(game.dir.path / "StreamingAssets");
  auto run = RunHostProcess({"--data-path", game.dir.path.string(), "--cache-path", game.dir / "cache", "--fast",
                             "--frames", "100000"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(LinesWith(run.err, "reelhost: start-up failed: "), 1) << run.err;
}

TEST(ExitStatus, TheDevicePathWithoutItsStreamingFolderIsABadFolder) {
  Game game(nullptr);
  auto run = RunHostProcess({"--data-path", game.dir.path.string(), "--cache-path", game.dir / "cache", "--fast",
                             "--frames", "10"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, "reelhost: streaming folder '" + (game.dir / "StreamingAssets") +
                         "' does not exist (give --streaming-path)\n");
}

TEST(CommandLineProcess, VersionHelpAndBadOptions) {
  auto version = RunHostProcess({"--version"});
  EXPECT_EQ(version.status, 0);
  for (const char* name : {"reelhost ", "LuaJIT", "protobuf", "OpenSSL", "curl"})
    EXPECT_NE(version.out.find(name), std::string::npos) << name << " in " << version.out;
  auto help = RunHostProcess({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  auto bad = RunHostProcess({"--data-path", "--fast"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.out.empty());
  EXPECT_EQ(bad.err, "reelhost: --data-path needs a value, not the option '--fast'\n");
}

}  // namespace
