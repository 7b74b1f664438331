#pragma once
// Where the kit reads scripts from, for running files, dofile/loadfile and require. The host
// plugs in its own resolver; the default reads files through search paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace luakit {

class ScriptFileReader {
 public:
  virtual ~ScriptFileReader() = default;
  // The script's bytes, or none when it cannot be found.
  virtual std::optional<std::string> ReadScript(std::string_view name) = 0;
  // False when the path is already present (its position is kept).
  virtual bool AddSearchPath(std::string path, bool front) = 0;
  virtual bool RemoveSearchPath(std::string_view path) = 0;
  // The search paths joined, each followed by ';'.
  virtual std::string SearchPathText() const = 0;
  // The Lua error text for a script that cannot be found.
  virtual std::string NotFoundMessage(std::string_view name) const = 0;
};

// Search paths in which '?' stands for the script name without its ".lua" suffix, such as
// "/data/Lua/?.lua". A rooted name is read as it is (".lua" appended when missing).
class SearchPathReader : public ScriptFileReader {
 public:
  std::optional<std::string> ReadScript(std::string_view name) override;
  bool AddSearchPath(std::string path, bool front) override;
  bool RemoveSearchPath(std::string_view path) override;
  std::string SearchPathText() const override;
  std::string NotFoundMessage(std::string_view name) const override;

  // The file the name resolves to, or none.
  std::optional<std::string> Locate(std::string_view name) const;
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

// "a/b.lua" -> "a/b"; names are otherwise kept.
std::string StripScriptSuffix(std::string_view name);

}  // namespace luakit
