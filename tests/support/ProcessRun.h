#pragma once
// Runs a command line of a test through the shell with a time bound, its standard input empty, and
// keeps its exit status and what it wrote: standard output and error apart, or together in `out`.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace reelhost::test {

struct ProcessRun {
  int status = -1;  // the exit status, or -1 when the process did not exit by itself
  std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// `command` is a shell command line; the run is killed after `seconds`. With `mergeErr` the
// standard error goes to `out` as it comes, in order with the output.
inline ProcessRun RunProcess(const std::string& command, int seconds = 60, bool mergeErr = false) {
  TempDir temp;
  std::string line = "timeout -s KILL " + std::to_string(seconds) + " " + command + " </dev/null >" +
                     ShellQuote(temp / "out") + (mergeErr ? " 2>&1" : " 2>" + ShellQuote(temp / "err"));
  int raw = std::system(line.c_str());
  ProcessRun run;
  if (raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) != 137) run.status = WEXITSTATUS(raw);
  run.out = ReadText(temp / "out");
  if (!mergeErr) run.err = ReadText(temp / "err");
  return run;
}

}  // namespace reelhost::test
