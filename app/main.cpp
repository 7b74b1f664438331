#include <csignal>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/HostApp.h"

namespace {
std::atomic<bool> g_stop{false};
// The first signal asks the run to stop (scripts included) and tear down; the default action
// is back for the second one, which ends the process at once.
extern "C" void OnStopSignal(int) {
  g_stop.store(true);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  app::HostOptions options = *parsed.options;
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(app::VersionText().c_str(), stdout);
    return 0;
  }
  if (std::string error = app::ResolvePaths(options); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.foldersDefaulted)
    std::fprintf(stderr, "reelhost: this game's cache folder is '%s', its persistent folder '%s'\n",
                 options.cachePath.c_str(), options.persistentPath.c_str());
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return app::RunHost(options, g_stop);
}
