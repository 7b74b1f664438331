#include "content/pack/ScriptPacker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <system_error>
#include <vector>

#include "content/pack/PackMessages.h"
#include "content/settings/ContentSettings.h"
#include "core/native/SignedBufferDecoder.h"
#include "core/script/ScriptFileResolver.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/HostSettings.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/TextAsset.h"

namespace content {

namespace fs = std::filesystem;

void WriteOutputFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ScriptPackError("cannot write " + QuotedPath(path) + ": " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ScriptPackError("cannot write " + QuotedPath(path));
}

void MakeOutputFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path))
    throw ScriptPackError("cannot create output folder " + QuotedPath(path) + ": " +
                          (ec ? ec.message() : std::string("not a folder")));
}

size_t RemoveStaleFiles(const fs::path& folder, std::string_view suffix, const std::vector<std::string>& kept,
                        bool recursive) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  std::vector<fs::path> stale;
  auto consider = [&](const fs::directory_entry& e) {
    const std::string rel = e.path().lexically_relative(folder).generic_string();
    if (!e.is_regular_file(ec) || !rel.ends_with(suffix)) return;
    if (std::find(kept.begin(), kept.end(), rel) == kept.end()) stale.push_back(e.path());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
  } else {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
  }
  if (ec) throw ScriptPackError("cannot list output folder " + QuotedPath(folder) + ": " + ec.message());
  std::sort(stale.begin(), stale.end());
  for (const fs::path& p : stale)
    if (!fs::remove(p, ec) || ec)
      throw ScriptPackError("cannot remove " + QuotedPath(p) + ", which no source makes any more: " + ec.message());
  return stale.size();
}

ScriptPacker ScriptPacker::Marked(std::string key) {
  if (key.size() != settings::kScriptKeyLength)
    throw ScriptPackError("setting " + Quoted(settings::kScriptKeySetting) + " must be " +
                          std::to_string(settings::kScriptKeyLength) + " characters, not " +
                          std::to_string(key.size()));
  return ScriptPacker(std::move(key));
}

ScriptPacker ScriptPacker::Plain() { return ScriptPacker(std::nullopt); }

ScriptPacker ScriptPacker::FromSettings(const core::HostSettings& settings) {
  auto key = settings.Get(settings::kScriptKeySetting);
  if (!key)
    throw ScriptPackError("setting " + Quoted(settings::kScriptKeySetting) +
                          " is missing (add it to the settings file, or pack with --plain)");
  return Marked(*std::move(key));
}

std::string ScriptPacker::Encode(const std::string& plain) const {
  if (!key_) return plain;
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
  auto marked = core::EncodeMarkedBuffer(bytes, *key_);
  return std::string(marked.begin(), marked.end());
}

ScriptPackResult ScriptPacker::Pack(const fs::path& source, const fs::path& out, std::string_view shownAs) const {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw ScriptPackError("source folder " + QuotedPath(source) + " does not exist");
  if (fs::equivalent(source, out, ec))
    throw ScriptPackError("the output folder " + QuotedPath(out) + " is the source folder");
  ec.clear();

  // Read and check everything first: bad input writes nothing.
  ScriptSources sources = ScriptSources::Read(source, out, shownAs);
  std::map<std::string, std::map<std::string, const ScriptFile*>> bundles;
  for (const ScriptFile& script : sources.scripts) {
    auto where = core::ScriptFileResolver::NameBundle(script.name);
    auto [at, added] = bundles[where.bundle].try_emplace(where.asset, &script);
    if (!added)
      throw ScriptPackError(Quoted(at->second->shown) + " and " + Quoted(script.shown) + " both pack to bundle " +
                            Quoted(where.bundle) + " as " + Quoted(where.asset));
  }

  const fs::path bundleFolder = out / core::settings::kScriptBundlePrefix;
  MakeOutputFolder(bundleFolder);
  std::vector<std::string> written;
  for (const auto& [bundle, assets] : bundles) {
    std::vector<engine::BundleAsset> entries;
    entries.reserve(assets.size());
    for (const auto& [asset, file] : assets)
      entries.push_back({asset, std::string(engine::TextAsset::kTypeName), Encode(file->bytes)});
    const std::string fileName = bundle + std::string(core::settings::kBundleExtension);
    fs::path file = bundleFolder / fileName;
    try {
      engine::WriteAssetBundle(file.string(), entries);
    } catch (const std::exception&) {
      throw ScriptPackError("cannot write bundle " + QuotedPath(file));
    }
    written.push_back(fileName);
  }

  // Schemas under both names the importer asks for: the name plus the asset suffix is what the
  // host's proto loader opens on a device, the name itself is what `import` lines inside schemas
  // resolve to.
  const fs::path schemaFolder = out / settings::kSchemaFolder;
  if (!sources.schemas.empty()) MakeOutputFolder(schemaFolder);
  for (const SchemaFile& schema : sources.schemas) {
    fs::path file = schemaFolder / fs::path(schema.name);
    MakeOutputFolder(file.parent_path());
    WriteOutputFile(file, schema.bytes);
    WriteOutputFile(file.string() + std::string(core::settings::kAssetSuffix), schema.bytes);
  }
  ScriptPackResult result{sources.scripts.size(), bundles.size(), sources.schemas.size(), 0, std::move(sources.warnings)};
  result.removed = RemoveStaleFiles(bundleFolder, core::settings::kBundleExtension, written, false);
  return result;
}

}  // namespace content
