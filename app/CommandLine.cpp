#include "app/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace app {

namespace fs = std::filesystem;
using engine::RuntimePlatform;

const char* UsageText() {
  return "usage: reelhost [options]\n"
         "  --data-path DIR         the engine's data path (editor scripts under DIR/Lua)\n"
         "  --streaming-path DIR    streaming assets folder (default DATA/StreamingAssets)\n"
         "  --cache-path DIR        temporary-cache folder (made when missing)\n"
         "  --persistent-path DIR   persistent data folder (made when missing)\n"
         "  --settings FILE         settings JSON (default STREAMING/settings.json)\n"
         "  --platform NAME         osx-editor | windows-editor | iphone | android | linux (default iphone)\n"
         "  --resources-mode        scripts and assets from DATA/Resources instead of bundles\n"
         "  --frames N              stop after N frames\n"
         "  --seconds S             stop after S seconds of game time\n"
         "  --fast                  manual clock: frames as fast as they compute\n"
         "  --audio-out FILE        write the run's sound to FILE (16-bit stereo WAV, 44100 Hz)\n"
         "  --screen WxH            the screen's size in pixels before the first frame (default 1334x750)\n"
         "  --version               the host's version and the versions of the libraries it runs on\n"
         "  --help                  this text\n"
         "\n"
         "Default folders are per user and per game: the cache folder is $XDG_CACHE_HOME/reelhost/GAME\n"
         "(~/.cache/reelhost/GAME), the persistent folder $XDG_DATA_HOME/reelhost/GAME\n"
         "(~/.local/share/reelhost/GAME), or CACHE/persistent when --cache-path is given; GAME is the data\n"
         "folder's name and a hash of its path, and the run names both folders on its first line.\n"
         "\n"
         "The data root (installed content, logs, cached images, screenshots) is the cache folder on iphone\n"
         "and android, the persistent folder on osx-editor, and the data folder on the other platforms.\n"
         "\n"
         "Where scripts come from: an editor platform reads plain DATA/Lua/*.lua through search paths;\n"
         "--resources-mode reads DATA/Resources/Lua/<name>.lua.bytes (what `reelpack resources` writes)\n"
         "and is meant for the device platforms; a device platform without it installs the content\n"
         "package from STREAMING and reads script bundles.\n"
         "pb.load(name) takes name relative to the game's schema folder Lua/Proto on every path; the\n"
         "host roots the run's schemas there unless PROTO_PATH is set.\n"
         "\n"
         "Exit status: 0 after a clean run; 1 when start-up failed (one line on stderr names the cause)\n"
         "or when scripts raised errors during the run that no script caught (the last line gives their\n"
         "number); 2 for a bad command line, folder or settings file.\n";
}

namespace {
const std::map<std::string, RuntimePlatform, std::less<>>& Platforms() {
  static const std::map<std::string, RuntimePlatform, std::less<>> m{
      {"osx-editor", RuntimePlatform::OSXEditor}, {"windows-editor", RuntimePlatform::WindowsEditor},
      {"iphone", RuntimePlatform::IPhonePlayer},  {"android", RuntimePlatform::Android},
      {"linux", RuntimePlatform::LinuxPlayer}};
  return m;
}

// One side of WIDTHxHEIGHT: decimal digits only, 1 to kMaxScreenSide.
bool ParseScreenSide(std::string_view text, int& out) {
  if (text.empty() || text.size() > 5) return false;
  int n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text[0] == '+' || n < 1 || n > kMaxScreenSide)
    return false;
  out = n;
  return true;
}
}  // namespace

fs::path UserFolder(const char* xdgVariable, const char* homeRelative) {
  // The XDG rule: an absolute value of the variable, else the folder under $HOME, else the temp folder.
  if (const char* v = std::getenv(xdgVariable); v && v[0] == '/') return fs::path(v) / "reelhost";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return fs::path(home) / homeRelative / "reelhost";
  std::error_code ec;
  return fs::temp_directory_path(ec) / ("reelhost-" + std::to_string(::getuid())) / homeRelative;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  HostOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The option's value; an empty or missing one, or the next option, is not a value.
    auto value = [&](std::string& out) -> std::string {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "reelhost: " + a + " needs a value";
      if (args[i + 1].starts_with("--"))
        return "reelhost: " + a + " needs a value, not the option '" + args[i + 1] + "'";
      out = args[++i];
      return "";
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--resources-mode") {
      o.resourcesMode = true;
    } else if (a == "--data-path" || a == "--streaming-path" || a == "--cache-path" || a == "--persistent-path" ||
               a == "--settings" || a == "--platform" || a == "--frames" || a == "--seconds" || a == "--audio-out" ||
               a == "--screen") {
      if (std::string error = value(v); !error.empty()) return {std::nullopt, error};
      if (a == "--data-path") {
        o.dataPath = v;
      } else if (a == "--streaming-path") {
        o.streamingPath = v;
      } else if (a == "--cache-path") {
        o.cachePath = v;
      } else if (a == "--persistent-path") {
        o.persistentPath = v;
      } else if (a == "--settings") {
        o.settingsFile = v;
        o.settingsGiven = true;
      } else if (a == "--audio-out") {
        o.audioOut = v;
      } else if (a == "--screen") {
        const size_t x = v.find('x');
        if (x == std::string::npos || !ParseScreenSide(std::string_view(v).substr(0, x), o.screenWidth) ||
            !ParseScreenSide(std::string_view(v).substr(x + 1), o.screenHeight))
          return {std::nullopt, "reelhost: --screen needs WIDTHxHEIGHT in pixels, each 1 to " +
                                    std::to_string(kMaxScreenSide) + ", not '" + v + "'"};
      } else if (a == "--platform") {
        auto it = Platforms().find(v);
        if (it == Platforms().end())
          return {std::nullopt, "reelhost: unknown platform '" + v +
                                    "' (one of osx-editor, windows-editor, iphone, android, linux)"};
        o.platform = it->second;
      } else if (a == "--frames") {
        long long n = -1;
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
          return {std::nullopt, "reelhost: --frames needs a whole number >= 0, not '" + v + "'"};
        o.frames = n;
      } else {
        char* end = nullptr;
        double s = std::strtod(v.c_str(), &end);
        if (end != v.c_str() + v.size() || !(s >= 0) || s > 1e9)
          return {std::nullopt, "reelhost: --seconds needs a number >= 0, not '" + v + "'"};
        o.seconds = s;
      }
    } else {
      return {std::nullopt, "reelhost: unknown option '" + a + "' (see --help)"};
    }
  }
  return {o, ""};
}

std::string GameFolderName(const std::string& dataPath) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(dataPath, ec), ec);
  std::string whole = canonical.string();
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  std::string name = fs::path(whole).filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  if (name.empty() || name == "." || name == "..") name = "game";
  // Two games in folders of the same name still get folders of their own.
  uint32_t hash = 2166136261u;
  for (unsigned char c : whole) hash = (hash ^ c) * 16777619u;
  char suffix[10];
  std::snprintf(suffix, sizeof suffix, "-%08x", hash);
  return name + suffix;
}

std::string ResolvePaths(HostOptions& o) {
  std::error_code ec;
  if (!fs::is_directory(o.dataPath, ec)) return "reelhost: data folder '" + o.dataPath + "' does not exist";
  if (o.streamingPath.empty()) {
    o.streamingPath = (fs::path(o.dataPath) / "StreamingAssets").string();
    // The device path installs its content from there; the editor path and resources mode never read it.
    const bool editor = o.platform == RuntimePlatform::OSXEditor || o.platform == RuntimePlatform::WindowsEditor;
    if (!editor && !o.resourcesMode && !fs::is_directory(o.streamingPath, ec))
      return "reelhost: streaming folder '" + o.streamingPath + "' does not exist (give --streaming-path)";
  } else if (!fs::is_directory(o.streamingPath, ec)) {
    return "reelhost: streaming folder '" + o.streamingPath + "' does not exist";
  }
  o.foldersDefaulted = o.cachePath.empty();
  if (o.persistentPath.empty()) {
    // An explicit cache folder keeps the whole run in one place (tests, CI); otherwise per user and game.
    o.persistentPath = o.cachePath.empty()
                           ? (UserFolder("XDG_DATA_HOME", ".local/share") / GameFolderName(o.dataPath)).string()
                           : (fs::path(o.cachePath) / "persistent").string();
  }
  if (o.cachePath.empty()) o.cachePath = (UserFolder("XDG_CACHE_HOME", ".cache") / GameFolderName(o.dataPath)).string();
  for (const std::string* dir : {&o.cachePath, &o.persistentPath}) {
    fs::create_directories(*dir, ec);
    if (!fs::is_directory(*dir, ec)) return "reelhost: cannot make folder '" + *dir + "'";
  }
  if (o.settingsGiven) {
    if (!fs::is_regular_file(o.settingsFile, ec)) return "reelhost: settings file '" + o.settingsFile + "' does not exist";
  } else {
    auto candidate = fs::path(o.streamingPath) / "settings.json";
    if (fs::is_regular_file(candidate, ec)) o.settingsFile = candidate.string();
  }
  return "";
}

}  // namespace app
