#include "content/pack/ResourcesPacker.h"

#include <system_error>

#include "content/pack/PackMessages.h"
#include "core/settings/CoreSettings.h"

namespace content {

namespace fs = std::filesystem;

ResourcesPackResult ResourcesPacker::Pack(const fs::path& source, const fs::path& out) const {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw ScriptPackError("source folder " + QuotedPath(source) + " does not exist");
  const std::string scriptFolder(core::settings::kScriptFolder);
  const fs::path scripts = source / scriptFolder;
  if (!fs::is_directory(scripts, ec))
    throw ScriptPackError("source folder " + QuotedPath(source) + " has no script folder " + Quoted(scriptFolder));
  // Packed scripts written among their sources would be packed over them on every run.
  if (fs::equivalent(scripts, out, ec) || fs::equivalent(scripts, out / scriptFolder, ec))
    throw ScriptPackError("the output folder " + QuotedPath(out) + " would write into the script folder " +
                          QuotedPath(scripts));
  ec.clear();

  ScriptSources sources = ScriptSources::Read(scripts, out, scriptFolder);
  if (sources.schemas.size() > 1) {
    std::string names;
    for (const SchemaFile& s : sources.schemas) names += (names.empty() ? "" : ", ") + Quoted(s.name);
    throw ScriptPackError("resources mode imports one schema text for every pb.load name, but " +
                          Quoted(scriptFolder + "/" + std::string(core::settings::kSchemaSubfolder)) + " holds " +
                          std::to_string(sources.schemas.size()) + " schemas (" + names +
                          "); keep them in one file for resources mode");
  }

  // Resources are found by their path without the last extension: Lua/Main.lua is Lua/Main.lua.bytes.
  const fs::path luaFolder = out / scriptFolder;
  MakeOutputFolder(luaFolder);
  std::vector<std::string> written;
  for (const ScriptFile& script : sources.scripts) {
    const std::string rel = script.name + std::string(core::settings::kScriptSuffix) + std::string(core::settings::kAssetSuffix);
    fs::path file = luaFolder / fs::path(rel);
    MakeOutputFolder(file.parent_path());
    WriteOutputFile(file, scripts_.Encode(script.bytes));
    written.push_back(rel);
  }
  if (!sources.schemas.empty()) {
    fs::path file = out / (std::string(core::settings::kProtoResource) + std::string(core::settings::kAssetSuffix));
    MakeOutputFolder(file.parent_path());
    WriteOutputFile(file, sources.schemas.front().bytes);
  }
  ResourcesPackResult result{sources.scripts.size(), sources.schemas.size(), 0, std::move(sources.warnings)};
  const std::string scriptResourceSuffix =
      std::string(core::settings::kScriptSuffix) + std::string(core::settings::kAssetSuffix);
  result.removed = RemoveStaleFiles(luaFolder, scriptResourceSuffix, written, true);
  return result;
}

}  // namespace content
