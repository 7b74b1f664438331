// Starting the host: the whole process from exec to exit for a one-line game (`function Main()
// end`, the editor path, one frame), beside starting the LuaJIT interpreter on an empty chunk
// (`luajit -e ''`), the floor of any process that runs Lua. Both are spawned the same way and
// waited for; each side checks that its process exited 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs argv to its end with its output thrown away; the exit status, or -1.
int Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct OneLineGame {
  fs::path root;
  OneLineGame() {
    char pattern[] = "/tmp/reelhost-bench-start-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "Lua");
    std::ofstream(root / "Lua/Main.lua") << "function Main() end\n";
  }
  ~OneLineGame() { fs::remove_all(root); }
};

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state)
    if (Run(argv) != 0) {
      state.SkipWithError("the process did not exit 0");
      break;
    }
}

void HostStartToMain(benchmark::State& state) {
  OneLineGame game;
  Measure(state, {REELHOST_PATH, "--platform", "osx-editor", "--data-path", game.root.string(), "--cache-path",
                  (game.root / "cache").string(), "--frames", "1"});
}

void LuajitEmptyChunk(benchmark::State& state) { Measure(state, {"luajit", "-e", ""}); }

}  // namespace

BENCHMARK(HostStartToMain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LuajitEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();
