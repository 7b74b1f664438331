/*
 * Turns a source folder and its bundle list into asset bundle files plus a manifest of direct
 * dependencies. Pack works in stages that must keep their order: the list gives the bundles, a
 * walk assigns the files, the files are read and checked, and only after the cycle check is
 * anything written. Prefab references are looked up in the map from file to bundle, so that map
 * has to be complete before the first prefab is read. Sorted containers and file lists make the
 * output independent of directory listing order.
 */
#include "content/pack/AssetBundlePacker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "content/settings/ContentSettings.h"
#include "core/json/JsonStrictReader.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture2D.h"

namespace content {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) out += '?';
    else out += static_cast<char>(c);
  }
  return out + "'";
}

// An empty file is no error: the copy that moves nothing marks the string stream as failed, not
// the input, and the result is an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetPackError("cannot read " + Quoted(path.string()) + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw AssetPackError("cannot read " + Quoted(path.string()));
  return std::move(bytes).str();
}

// A relative path without "." or ".." parts, in '/' form; empty when it is not one.
std::string CleanRelative(std::string_view text) {
  if (text.empty() || text.front() == '/' || text.find('\\') != std::string_view::npos) return "";
  std::string out;
  size_t start = 0;
  // The <= gives a trailing slash one more round with an empty part: "a/b/" is refused, while
  // "a/b" ends after two parts.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "";
    if (!out.empty()) out += '/';
    out += part;
    start = end + 1;
  }
  return out;
}

// Only the extension decides, in any letter case: Icon.PNG is a Sprite, and a file with an unknown
// extension or none is a TextAsset.
std::string AssetType(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".prefab") return "Prefab";
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return "Sprite";
  return "TextAsset";
}

// Strictly below: "ui/shop" is under "ui", but "ui" itself and "uikit" are not, the latter because
// of the slash test.
bool Under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

struct Bundle {
  std::string name;
  std::string folder;
  std::vector<std::string> files;  // relative to the source, sorted
  std::set<std::string> deps;
};

}  // namespace

AssetPackResult AssetBundlePacker::Pack(const fs::path& source, const fs::path& out) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw AssetPackError("source folder " + Quoted(source.string()) + " does not exist");
  const fs::path listPath = source / kBundleListFile;
  if (!fs::is_regular_file(listPath, ec)) throw AssetPackError(Quoted(listPath.string()) + " does not exist");
  const std::string listText = ReadFile(listPath);
  core::JsonValue list;
  try {
    list = core::JsonStrictReader::Read(listText);
  } catch (const core::JsonSyntaxError& e) {
    throw AssetPackError(Quoted(kBundleListFile) + " is not JSON: line " + std::to_string(e.line()) + ", column " +
                         std::to_string(e.column()) + ": " + e.what());
  }
  if (!list.IsMap()) throw AssetPackError(Quoted(kBundleListFile) + " is not a JSON object of bundle names to folders");

  // The bundles, by name.
  std::map<std::string, Bundle> bundles;
  std::map<std::string, std::string> byFolder;
  for (const auto& [name, folderValue] : list.AsMap()) {
    if (!folderValue.IsString()) throw AssetPackError("the folder of bundle " + Quoted(name) + " is not a text");
    // The name becomes a file path under the output folder, so a leading slash, a backslash and
    // ".." parts are refused.
    const std::string clean = CleanRelative(name);
    if (clean.empty() || clean != name) throw AssetPackError("bundle name " + Quoted(name) + " is not a plain relative path");
    // The manifest is written last under this name and would replace the bundle.
    if (name == settings::kManifestBundleName) throw AssetPackError("bundle name " + Quoted(name) + " is the manifest bundle's");
    const std::string folder = CleanRelative(folderValue.AsString());
    if (folder.empty()) throw AssetPackError("folder " + Quoted(folderValue.AsString()) + " of bundle " + Quoted(name) + " is not a relative path inside the source");
    if (!fs::is_directory(source / folder, ec)) throw AssetPackError("folder " + Quoted(folder) + " of bundle " + Quoted(name) + " does not exist");
    // With two bundles on one folder, the deepest-folder rule below would have no single winner.
    if (auto it = byFolder.find(folder); it != byFolder.end())
      throw AssetPackError("bundles " + Quoted(it->second) + " and " + Quoted(name) + " both pack folder " + Quoted(folder));
    byFolder[folder] = name;
    bundles[name] = Bundle{name, folder, {}, {}};
  }
  if (bundles.empty()) throw AssetPackError(Quoted(kBundleListFile) + " names no bundle");

  // Files: each goes to the bundle of the deepest folder that holds it.
  std::map<std::string, std::string> bundleOfAsset;
  for (auto& [name, bundle] : bundles) {
    std::vector<std::string> files;
    // A failed open or increment turns the iterator into the end iterator, so a listing error
    // leaves the loop and is caught by the check after it.
    for (auto it = fs::recursive_directory_iterator(source / bundle.folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) throw AssetPackError("cannot list " + Quoted((source / bundle.folder).string()) + ": " + ec.message());
      const std::string leaf = it->path().filename().string();
      // Names that begin with a dot are left out; for a folder the recursion must be switched off
      // too, or its contents would still be visited.
      if (!leaf.empty() && leaf.front() == '.') {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file(ec)) continue;
      const std::string rel = fs::relative(it->path(), source, ec).generic_string();
      bool deeper = false;
      // With bundles on "ui" and "ui/shop", the walk of "ui" skips ui/shop/Panel.prefab, because
      // "ui/shop" lies under "ui" and holds the file; the walk of "ui/shop" takes it.
      for (auto& [folder, other] : byFolder)
        if (other != name && folder.size() > bundle.folder.size() && Under(folder, bundle.folder) && Under(rel, folder)) deeper = true;
      if (deeper) continue;
      if (rel.find_first_of("\t\n") != std::string::npos) throw AssetPackError("file name " + Quoted(rel) + " holds a tab or a line break");
      files.push_back(rel);
    }
    if (ec) throw AssetPackError("cannot list " + Quoted((source / bundle.folder).string()) + ": " + ec.message());
    std::sort(files.begin(), files.end());
    for (auto& f : files) bundleOfAsset[f] = name;
    bundle.files = std::move(files);
  }

  // Read everything, check prefabs, find dependencies.
  AssetPackResult result;
  std::map<std::string, std::vector<engine::BundleAsset>> contents;
  for (auto& [name, bundle] : bundles) {
    // The entry is made even when the bundle has no files, so that an empty bundle is still
    // written. The bytes of all bundles stay in memory until the write stage.
    auto& assets = contents[name];
    for (const std::string& file : bundle.files) {
      std::string bytes = ReadFile(source / file);
      const std::string type = AssetType(file);
      if (type == "Prefab") {
        std::vector<std::string> refs;
        try {
          refs = engine::Prefab::ReferencedAssets(bytes);
        } catch (const engine::PrefabFormatError& e) {
          throw AssetPackError("prefab " + Quoted(file) + ": " + e.what());
        }
        for (const std::string& ref : refs) {
          auto at = bundleOfAsset.find(ref);
          if (at == bundleOfAsset.end())
            throw AssetPackError("prefab " + Quoted(file) + " refers to " + Quoted(ref) + ", which no bundle holds");
          // References inside the same bundle add nothing, and the set keeps one entry however
          // many prefabs point to the other bundle.
          if (at->second != name) bundle.deps.insert(at->second);
        }
        ++result.prefabs;
      } else if (type == "Sprite" && !engine::Texture2D(1, 1).LoadImage(bytes)) {
        // It would load as nothing on a device, without a word.
        throw AssetPackError("picture " + Quoted(file) +
                             " does not decode (not a whole PNG or JPEG image of at most 4096 x 4096 pixels)");
      }
      assets.push_back({file, type, std::move(bytes)});
      ++result.assets;
    }
  }

  // Bundles that depend on each other, directly or through others, cannot be opened.
  std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
  // Depth-first walk: meeting a bundle marked 1 means that the current path has come back to
  // itself. With a -> b -> c -> a, visiting c finds a still at 1, and the error names 'a' and 'c',
  // the two ends of the closing link, in name order. A bundle reached by two routes is at 2 the
  // second time and passes.
  std::function<void(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    for (const std::string& d : bundles[n].deps) {
      if (state[d] == 1)
        throw AssetPackError("bundles " + Quoted(std::min(n, d)) + " and " + Quoted(std::max(n, d)) + " depend on each other");
      if (state[d] == 0) visit(d);
    }
    state[n] = 2;
  };
  for (auto& [name, bundle] : bundles)
    if (state[name] == 0) visit(name);

  // Write.
  std::map<std::string, std::vector<std::string>, std::less<>> direct;
  // Bundles without dependencies get an empty list here, so the manifest is given their names too.
  for (auto& [name, bundle] : bundles) direct[name] = {bundle.deps.begin(), bundle.deps.end()};
  engine::AssetBundleManifest manifest(direct);
  try {
    for (auto& [name, assets] : contents) {
      fs::path target = out / name;
      fs::create_directories(target.parent_path());
      engine::WriteAssetBundle(target.string(), assets);
    }
    fs::create_directories(out);
    // Comes last, so a bundle that fails to write leaves no new manifest behind; bundles already
    // written stay.
    engine::WriteAssetBundle((out / settings::kManifestBundleName).string(),
                             {{std::string(settings::kManifestAssetName), std::string(engine::AssetBundleManifest::kTypeName), manifest.ToJson()}});
  } catch (const std::exception& e) {
    throw AssetPackError(e.what());
  }
  result.bundles = bundles.size();
  for (auto& [name, deps] : direct) result.dependencies[name] = deps;
  return result;
}

}  // namespace content
