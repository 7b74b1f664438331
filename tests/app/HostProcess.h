#pragma once
// Runs the real reelhost executable with a time bound and keeps its exit status, standard output
// and standard error apart.
#include <string>
#include <vector>

#include "tests/support/ProcessRun.h"

namespace reelhost::test {

using HostRun = ProcessRun;

// `env` is a prefix of VAR=value words; the run is killed after `seconds`.
inline HostRun RunHostProcess(const std::vector<std::string>& args, int seconds = 60, const std::string& env = "") {
  std::string command = (env.empty() ? "" : "env " + env + " ") + ShellQuote(REELHOST_PATH);
  for (const auto& a : args) command += " " + ShellQuote(a);
  return RunProcess(command, seconds);
}

}  // namespace reelhost::test
