#include "content/pack/ScriptSources.h"

#include <lua.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "content/pack/PackMessages.h"
#include "content/settings/ContentSettings.h"
#include "core/settings/CoreSettings.h"

namespace content {

namespace fs = std::filesystem;

namespace {
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string Shown(std::string_view shownAs, const std::string& rel) {
  return shownAs.empty() ? rel : std::string(shownAs) + "/" + rel;
}
}  // namespace

std::string ReadSourceFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptPackError("cannot read " + QuotedPath(path) + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw ScriptPackError("cannot read " + QuotedPath(path));
  return std::move(bytes).str();
}

void CheckCompiles(const ScriptFile& script) {
  std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
  if (!L) throw ScriptPackError("out of memory while compiling " + Quoted(script.shown));
  const std::string chunk = "@" + script.shown;
  if (luaL_loadbuffer(L.get(), script.bytes.data(), script.bytes.size(), chunk.c_str()) == 0) return;
  const char* message = lua_tostring(L.get(), -1);
  std::string text = message ? message : script.shown + ": does not compile";
  // LuaJIT's message is "file:line: message"; a line break inside would split the one line.
  std::replace(text.begin(), text.end(), '\n', ' ');
  throw ScriptCompileError(text);
}

ScriptSources ScriptSources::Read(const fs::path& folder, const fs::path& skip, std::string_view shownAs) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ScriptPackError("source folder " + QuotedPath(folder) + " does not exist");
  ScriptSources sources;
  std::vector<std::string> stray;  // schemas outside the schema folder
  const std::string schemaPrefix = std::string(core::settings::kSchemaSubfolder) + "/";
  fs::recursive_directory_iterator end;
  for (fs::recursive_directory_iterator it(folder, ec); !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec)) {
      // A second run must not pack the first run's output.
      if (fs::equivalent(path, skip, ec)) it.disable_recursion_pending();
      ec.clear();
      continue;
    }
    if (!it->is_regular_file(ec)) {
      ec.clear();
      continue;
    }
    std::string rel = path.lexically_relative(folder).generic_string();
    bool script = EndsWith(rel, core::settings::kScriptSuffix);
    bool schema = EndsWith(rel, settings::kSchemaSuffix);
    if (!script && !schema) continue;
    if (rel.find_first_of("\t\n\r") != std::string::npos)
      throw ScriptPackError("file name with a tab or line break: " + QuotedPath(path));
    if (schema) {
      if (rel.starts_with(schemaPrefix))
        sources.schemas.push_back({rel.substr(schemaPrefix.size()), ReadSourceFile(path)});
      else
        stray.push_back(Shown(shownAs, rel));
      continue;
    }
    std::string name = rel.substr(0, rel.size() - core::settings::kScriptSuffix.size());
    if (name.empty() || name.back() == '/') throw ScriptPackError("script file without a name: " + QuotedPath(path));
    sources.scripts.push_back({name, Shown(shownAs, rel), ReadSourceFile(path)});
  }
  if (ec) throw ScriptPackError("cannot list source folder " + QuotedPath(folder) + ": " + ec.message());

  auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
  std::sort(sources.scripts.begin(), sources.scripts.end(), byName);
  std::sort(sources.schemas.begin(), sources.schemas.end(), byName);
  std::sort(stray.begin(), stray.end());
  for (const ScriptFile& s : sources.scripts) CheckCompiles(s);

  const std::string schemaFolder = Shown(shownAs, std::string(core::settings::kSchemaSubfolder));
  if (sources.scripts.empty())
    sources.warnings.push_back("warning: no scripts (*" + std::string(core::settings::kScriptSuffix) + ") in " +
                               QuotedPath(folder));
  for (const std::string& s : stray)
    sources.warnings.push_back("warning: " + Quoted(s) + " is not packed: pb.load names are relative to the schema folder " +
                               Quoted(schemaFolder) + ", so only schemas under it are packed");
  return sources;
}

}  // namespace content
