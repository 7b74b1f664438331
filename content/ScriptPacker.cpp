#include "content/ScriptPacker.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <system_error>
#include <vector>

#include "content/ContentSettings.h"
#include "core/CoreSettings.h"
#include "core/HostSettings.h"
#include "core/ScriptFileResolver.h"
#include "core/native/SignedBufferDecoder.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/TextAsset.h"

namespace content {

namespace fs = std::filesystem;

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A name in double quotes, control characters escaped, so that every error stays one line.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += static_cast<char>(c);
  }
  return out + "\"";
}
std::string QuotedPath(const fs::path& p) { return Quoted(std::string_view(p.native())); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptPackError("cannot read " + QuotedPath(path) + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw ScriptPackError("cannot read " + QuotedPath(path));
  return std::move(bytes).str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ScriptPackError("cannot write " + QuotedPath(path) + ": " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ScriptPackError("cannot write " + QuotedPath(path));
}

void MakeFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path))
    throw ScriptPackError("cannot create output folder " + QuotedPath(path) + ": " +
                          (ec ? ec.message() : std::string("not a folder")));
}

struct Script {
  std::string source;  // the file's path relative to the source folder, for messages
  std::string bytes;
};

}  // namespace

ScriptPacker ScriptPacker::Marked(std::string key) {
  if (key.size() != settings::kScriptKeyLength)
    throw ScriptPackError("setting \"" + std::string(settings::kScriptKeySetting) + "\" must be " +
                          std::to_string(settings::kScriptKeyLength) + " characters, not " +
                          std::to_string(key.size()));
  return ScriptPacker(std::move(key));
}

ScriptPacker ScriptPacker::Plain() { return ScriptPacker(std::nullopt); }

ScriptPacker ScriptPacker::FromSettings(const core::HostSettings& settings) {
  auto key = settings.Get(settings::kScriptKeySetting);
  if (!key)
    throw ScriptPackError("setting \"" + std::string(settings::kScriptKeySetting) +
                          "\" is missing (add it to the settings file, or pack with --plain)");
  return Marked(*std::move(key));
}

ScriptPackResult ScriptPacker::Pack(const fs::path& source, const fs::path& out) const {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw ScriptPackError("source folder " + QuotedPath(source) + " does not exist");
  if (fs::equivalent(source, out, ec))
    throw ScriptPackError("the output folder " + QuotedPath(out) + " is the source folder");
  ec.clear();

  // Read and check everything first: bad input writes nothing. Maps keep the output sorted
  // whatever order the folder lists in.
  std::map<std::string, std::map<std::string, Script>> bundles;
  std::map<std::string, std::string> schemas;  // relative path -> bytes
  size_t scripts = 0;
  fs::recursive_directory_iterator end;
  for (fs::recursive_directory_iterator it(source, ec); !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec)) {
      // A second run must not pack the first run's output.
      if (fs::equivalent(path, out, ec)) it.disable_recursion_pending();
      ec.clear();
      continue;
    }
    if (!it->is_regular_file(ec)) {
      ec.clear();
      continue;
    }
    std::string rel = path.lexically_relative(source).generic_string();
    bool script = EndsWith(rel, core::settings::kScriptSuffix);
    bool schema = EndsWith(rel, settings::kSchemaSuffix);
    if (!script && !schema) continue;
    if (rel.find_first_of("\t\n\r") != std::string::npos)
      throw ScriptPackError("file name with a tab or line break: " + QuotedPath(path));
    if (schema) {
      schemas.emplace(rel, ReadFile(path));
      continue;
    }
    std::string name = rel.substr(0, rel.size() - core::settings::kScriptSuffix.size());
    if (name.empty() || name.back() == '/') throw ScriptPackError("script file without a name: " + QuotedPath(path));
    auto where = core::ScriptFileResolver::NameBundle(name);
    auto [at, added] = bundles[where.bundle].try_emplace(where.asset, Script{rel, {}});
    if (!added)
      throw ScriptPackError(Quoted(at->second.source) + " and " + Quoted(rel) + " both pack to bundle " +
                            Quoted(where.bundle) + " as " + Quoted(where.asset));
    at->second.bytes = ReadFile(path);
    ++scripts;
  }
  if (ec) throw ScriptPackError("cannot list source folder " + QuotedPath(source) + ": " + ec.message());

  const fs::path bundleFolder = out / core::settings::kScriptBundlePrefix;
  MakeFolder(bundleFolder);
  for (const auto& [bundle, assets] : bundles) {
    std::vector<engine::BundleAsset> entries;
    entries.reserve(assets.size());
    for (const auto& [asset, file] : assets) {
      std::string bytes;
      if (key_) {
        auto plain = std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size());
        auto marked = core::EncodeMarkedBuffer(plain, *key_);
        bytes.assign(marked.begin(), marked.end());
      } else {
        bytes = file.bytes;
      }
      entries.push_back({asset, std::string(engine::TextAsset::kTypeName), std::move(bytes)});
    }
    fs::path file = bundleFolder / (bundle + std::string(core::settings::kBundleExtension));
    try {
      engine::WriteAssetBundle(file.string(), entries);
    } catch (const std::exception&) {
      throw ScriptPackError("cannot write bundle " + QuotedPath(file));
    }
  }

  // Schemas under both names the importer asks for: the name plus the asset suffix is what the
  // host's proto loader opens on a device, the name itself is what `import` lines inside schemas
  // resolve to.
  const fs::path schemaFolder = out / settings::kSchemaFolder;
  if (!schemas.empty()) MakeFolder(schemaFolder);
  for (const auto& [rel, bytes] : schemas) {
    fs::path file = schemaFolder / fs::path(rel);
    MakeFolder(file.parent_path());
    WriteFile(file, bytes);
    WriteFile(file.string() + std::string(core::settings::kAssetSuffix), bytes);
  }
  return {scripts, bundles.size(), schemas.size()};
}

}  // namespace content
