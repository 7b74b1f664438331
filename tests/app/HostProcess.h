#pragma once
// Runs the real reelhost executable with a time bound and keeps its exit status, standard output
// and standard error apart.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/FileText.h"
#include "tests/core/TempDir.h"

namespace reelhost::test {

struct HostRun {
  int status = -1;  // the exit status, or -1 when the process did not exit by itself
  std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// `env` is a prefix of VAR=value words; the run is killed after `seconds`.
inline HostRun RunHostProcess(const std::vector<std::string>& args, int seconds = 60, const std::string& env = "") {
  TempDir temp;
  std::string command = env + " timeout -s KILL " + std::to_string(seconds) + " " + ShellQuote(REELHOST_PATH);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " </dev/null >" + ShellQuote(temp / "out") + " 2>" + ShellQuote(temp / "err");
  int raw = std::system(command.c_str());
  HostRun run;
  if (raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) != 137) run.status = WEXITSTATUS(raw);
  run.out = ReadText(temp / "out");
  run.err = ReadText(temp / "err");
  return run;
}

}  // namespace reelhost::test
