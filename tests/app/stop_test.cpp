// The real executable with a script that never returns: a time limit or a stop signal ends the
// run through the script hook, the teardown runs and saves the player preferences, and a
// second signal ends the process at once. Each run is bounded in time by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct HostRun {
  pid_t pid = -1;
  fs::path out;
};

class LoopingScript : public ::testing::Test {
 protected:
  // Writes Lua/Main.lua: a preference set, a marker file, then `loop`.
  void Script(const std::string& loop) {
    fs::create_directories(data / "Lua");
    std::ofstream(data / "Lua" / "Main.lua") << "function Main()\n"
                                             << "  PlayerPrefs.SetString(\"beforeTheLoop\", \"kept\")\n"
                                             << "  io.open(\"" << (temp.path / "started").string() << "\", \"w\"):close()\n"
                                             << "  " << loop << "\n"
                                             << "end\n";
  }
  HostRun Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {REELHOST_PATH, "--platform", "osx-editor", "--data-path", data.string(),
                                     "--persistent-path", (temp.path / "persistent").string(), "--cache-path",
                                     (temp.path / "cache").string(), "--fast"};
    args.insert(args.end(), extra.begin(), extra.end());
    HostRun run;
    run.out = temp.path / "output.txt";
    run.pid = ::fork();
    if (run.pid == 0) {
      std::FILE* f = std::fopen(run.out.c_str(), "w");
      ::dup2(::fileno(f), 1);
      ::dup2(::fileno(f), 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return run;
  }
  bool Started(std::chrono::milliseconds limit = 10s) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      if (fs::exists(temp.path / "started")) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // The wait status, or -1 when the process is still running after `limit` (it is then killed).
  static int Wait(const HostRun& run, std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (::waitpid(run.pid, &status, WNOHANG) == run.pid) return status;
      std::this_thread::sleep_for(10ms);
    }
    ::kill(run.pid, SIGKILL);
    ::waitpid(run.pid, nullptr, 0);
    return -1;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Prefs() const { return Read(temp.path / "persistent" / "PlayerPrefs.txt"); }

  reelhost::test::TempDir temp;
  fs::path data = temp.path / "data";
};

// Loops that never return, some catching the stop error with a pcall of their own: the stop wins.
const char* const kLoops[] = {
    "while true do end",
    "while true do pcall(function() end) end",
    "while true do pcall(function() while true do end end) end",
    "while true do xpcall(function() while true do end end, function(e) return e end) end",
    "while true do pcall(pcall, pcall, function() end) end",
};

TEST_F(LoopingScript, TimeLimitStopsItAndTheTeardownSavesThePreferences) {
  for (const char* loop : kLoops) {
    fs::remove_all(temp.path / "persistent");
    Script(loop);
    const HostRun run = Start({"--seconds", "1"});
    const int status = Wait(run, 30s);
    ASSERT_NE(status, -1) << loop << " still running: " << Read(run.out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << loop << ": " << Read(run.out);
    EXPECT_NE(Read(run.out).find("stopped"), std::string::npos) << loop << ": " << Read(run.out);
    EXPECT_NE(Prefs().find("beforeTheLoop"), std::string::npos) << loop;
  }
}

TEST_F(LoopingScript, StopSignalStopsIt) {
  for (const char* loop : kLoops)
  for (int sig : {SIGTERM, SIGINT}) {
    fs::remove(temp.path / "started");
    fs::remove_all(temp.path / "persistent");
    Script(loop);
    const HostRun run = Start({});
    ASSERT_TRUE(Started());
    std::this_thread::sleep_for(100ms);
    ::kill(run.pid, sig);
    const int status = Wait(run, 20s);
    ASSERT_NE(status, -1) << loop << " still running after signal " << sig << ": " << Read(run.out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << loop << ": " << Read(run.out);
    EXPECT_NE(Prefs().find("beforeTheLoop"), std::string::npos) << loop << ", signal " << sig;
  }
}

// A script blocked where no hook runs (inside a C call): the second signal ends the process.
TEST_F(LoopingScript, SecondSignalEndsTheProcessAtOnce) {
  Script("os.execute('sleep 20')");
  const HostRun run = Start({});
  ASSERT_TRUE(Started());
  ::kill(run.pid, SIGTERM);
  std::this_thread::sleep_for(300ms);
  int status = 0;
  ASSERT_EQ(::waitpid(run.pid, &status, WNOHANG), 0) << "ended on the first signal";
  ::kill(run.pid, SIGTERM);
  status = Wait(run, 5s);
  ASSERT_NE(status, -1) << "still running after the second signal";
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
}

}  // namespace
