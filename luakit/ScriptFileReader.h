#pragma once
// Where the kit reads scripts from, for running files, dofile/loadfile and require. The host
// plugs in its own resolver; the default reads files through search paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace luakit {

class IScriptReader {
 public:
  virtual ~IScriptReader() = default;
  // The script's bytes, or none when it cannot be found.
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  virtual void AddSearchPath(const std::string& pattern) = 0;
  // The Lua error text for a script that cannot be found.
  virtual std::string NotFoundMessage(std::string_view name) = 0;
  virtual bool RemoveSearchPath(std::string_view) { return false; }
  // The search paths joined, each followed by ';' (shown to scripts as package.path).
  virtual std::string SearchPathText() { return {}; }
};

// Search paths in which '?' stands for the script name without its ".lua" suffix, such as
// "/data/Lua/?.lua". A rooted name is read as it is (".lua" appended when missing).
class SearchPathReader : public IScriptReader {
 public:
  std::optional<std::string> Read(std::string_view name) override;
  // A path already present keeps its place.
  void AddSearchPath(const std::string& pattern) override;
  bool RemoveSearchPath(std::string_view pattern) override;
  std::string SearchPathText() override;
  std::string NotFoundMessage(std::string_view name) override;

  // The file the name resolves to, or none.
  std::optional<std::string> Locate(std::string_view name) const;
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

// "a/b.lua" -> "a/b"; names are otherwise kept.
std::string StripScriptSuffix(std::string_view name);

}  // namespace luakit
