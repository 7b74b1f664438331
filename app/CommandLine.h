#pragma once
// The reelhost command line.
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"

namespace app {

struct HostOptions {
  std::string dataPath = ".";
  std::string streamingPath;   // default: <data path>/StreamingAssets
  std::string cachePath;       // default: <temp>/reelhost/cache
  std::string persistentPath;  // default: <cache path>/persistent
  std::string settingsFile;    // default: <streaming path>/settings.json, when it exists
  bool settingsGiven = false;
  engine::RuntimePlatform platform = engine::RuntimePlatform::IPhonePlayer;
  bool resourcesMode = false;
  long long frames = -1;
  double seconds = -1;
  bool fast = false;
  bool help = false;
};

// What parsing gave: options, or a one-line error for exit status 2.
struct ParseResult {
  std::optional<HostOptions> options;
  std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// Checks the folders the options name and fills in the defaults; returns an error line or "".
std::string ResolvePaths(HostOptions& options);
const char* UsageText();

}  // namespace app
