#pragma once
// Runs the real reelpack executable (built beside the tests) and keeps its exit status and what it
// wrote to the standard output and error, together. Only where the build names the executable.
#ifdef REELPACK_PATH
#include <string>

#include "tests/support/ProcessRun.h"

namespace reelhost::test {

struct ReelpackResult {
  int status = -1;     // the exit status, or -1 when it did not run or exit by itself
  std::string output;  // stdout and stderr
};

// `args` is a shell word list (quote paths with spaces yourself); the run is killed after a minute.
inline ReelpackResult RunReelpack(const std::string& args) {
  ProcessRun run = RunProcess(ShellQuote(REELPACK_PATH) + " " + args, 60, /*mergeErr=*/true);
  return {run.status, run.out};
}

// The same, appending the output to `output` and returning the status.
inline int RunReelpack(const std::string& args, std::string& output) {
  ReelpackResult r = RunReelpack(args);
  output += r.output;
  return r.status;
}

}  // namespace reelhost::test
#endif
