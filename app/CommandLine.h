#pragma once
// The reelhost command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"

namespace app {

struct HostOptions {
  std::string dataPath = ".";
  std::string streamingPath;   // default: <data path>/StreamingAssets
  std::string cachePath;       // default: $XDG_CACHE_HOME/reelhost/<game>
  std::string persistentPath;  // default: <cache path>/persistent when given, else $XDG_DATA_HOME/reelhost/<game>
  std::string settingsFile;    // default: <streaming path>/settings.json, when it exists
  bool settingsGiven = false;
  engine::RuntimePlatform platform = engine::RuntimePlatform::IPhonePlayer;
  bool resourcesMode = false;
  long long frames = -1;
  double seconds = -1;
  bool fast = false;
  std::string audioOut;  // the run's sound as a WAV file; empty: the null audio device
  int screenWidth = 0;   // --screen WIDTHxHEIGHT; 0: the engine's default screen
  int screenHeight = 0;
  bool foldersDefaulted = false;  // the cache and persistent folders are the per-game defaults
  bool help = false;
  bool version = false;
};

// What parsing gave: options, or a one-line error for exit status 2.
struct ParseResult {
  std::optional<HostOptions> options;
  std::string error;
};

// The largest width or height --screen takes, in pixels.
inline constexpr int kMaxScreenSide = 16384;

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// Checks the folders the options name and fills in the defaults; returns an error line or "".
std::string ResolvePaths(HostOptions& options);
const char* UsageText();
// The folder name of one game's defaults: the data folder's name and a hash of its whole path.
std::string GameFolderName(const std::string& dataPath);
// The per-user folder: $<xdgVariable>/reelhost, else $HOME/<homeRelative>/reelhost.
std::filesystem::path UserFolder(const char* xdgVariable, const char* homeRelative);
// `--version`: the host's version and the versions of LuaJIT, protobuf, OpenSSL and curl.
std::string VersionText();

}  // namespace app
