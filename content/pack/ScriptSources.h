#pragma once
// The scripts and schemas of a game's script folder, read and checked before a packer writes
// anything. Every `*.lua` is a script (its path without `.lua` is the script name) and must
// compile; every `*.proto` under the schema folder `Proto/` is a schema, named as `pb.load` takes
// it: by its path relative to that folder. A schema elsewhere could never be loaded, so it is
// left out with a warning; so is a folder without scripts. Lists are sorted whatever order the
// folder lists in.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// A source folder that is missing, a file that cannot be read or written, a file name that
// would break a message or a script name, or (from the packers) two scripts that would land on
// the same bundle asset and schemas that resources mode cannot serve.
class ScriptPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A script that does not compile; the message is LuaJIT's own, "file:line: message".
class ScriptCompileError : public ScriptPackError {
 public:
  using ScriptPackError::ScriptPackError;
};

struct ScriptFile {
  std::string name;   // "UI/Shop/ShopView"
  std::string shown;  // the file as messages and chunk names show it: "Lua/UI/Shop/ShopView.lua"
  std::string bytes;
};

struct SchemaFile {
  std::string name;  // relative to the schema folder: "msg/login.proto"
  std::string bytes;
};

struct ScriptSources {
  std::vector<ScriptFile> scripts;
  std::vector<SchemaFile> schemas;
  std::vector<std::string> warnings;  // one line each, for the user

  // Reads `folder`. A folder `skip` inside it (the packer's output) is not read. `shownAs` is how
  // messages name `folder`: empty for the folder the user named, "Lua" for the script folder
  // of the game folder the user named. Every script is compiled (ScriptCompileError).
  static ScriptSources Read(const std::filesystem::path& folder, const std::filesystem::path& skip,
                            std::string_view shownAs);
};

// Compiles the script without running it, chunk name "@" + shown.
void CheckCompiles(const ScriptFile& script);

// Reads a whole file (ScriptPackError naming it).
std::string ReadSourceFile(const std::filesystem::path& path);

}  // namespace content
