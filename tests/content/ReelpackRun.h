#pragma once
// Runs the real reelpack executable (built beside the tests) and keeps its exit status and what it
// wrote to the standard output and error, together. Only where the build names the executable.
#ifdef REELPACK_PATH
#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace reelhost::test {

struct ReelpackResult {
  int status = -1;     // the exit status, or -1 when it did not run or exit by itself
  std::string output;  // stdout and stderr
};

// `args` is a shell word list (quote paths with spaces yourself).
inline ReelpackResult RunReelpack(const std::string& args) {
  ReelpackResult r;
  std::string command = std::string("'") + REELPACK_PATH + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The same, appending the output to `output` and returning the status.
inline int RunReelpack(const std::string& args, std::string& output) {
  ReelpackResult r = RunReelpack(args);
  output += r.output;
  return r.status;
}

}  // namespace reelhost::test
#endif
