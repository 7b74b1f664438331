#include "core/script/ScriptFileResolver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/files/GameUtility.h"
#include "core/script/NativeScriptBridge.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"

namespace core {

namespace fs = std::filesystem;
using namespace settings;

ScriptFileResolver* ScriptFileResolver::instance_ = nullptr;
std::unique_ptr<ScriptFileResolver> ScriptFileResolver::fallback_;

namespace {
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
std::string WithSuffix(std::string_view name) {
  std::string n(name);
  if (!EndsWith(n, kScriptSuffix)) n += kScriptSuffix;
  return n;
}
std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}
std::string ReplaceAll(std::string s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}
}  // namespace

ScriptFileResolver& ScriptFileResolver::Instance() {
  if (!instance_) fallback_ = std::make_unique<ScriptFileResolver>(false);
  return *instance_;
}

ScriptFileResolver::ScriptFileResolver(bool bundleMode) : bundleMode_(bundleMode) {
  if (instance_ && instance_ == fallback_.get()) fallback_.reset();  // a real resolver replaces the default
  instance_ = this;
}

ScriptFileResolver::~ScriptFileResolver() {
  if (instance_ == this) instance_ = nullptr;
  searchPaths_.clear();
  ReleaseBundles();
}

ScriptBundleName ScriptFileResolver::NameBundle(std::string_view rawName) {
  std::string name = WithSuffix(rawName);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    std::string folder = name.substr(0, slash);
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {std::string(kScriptBundlePrefix) + std::string(kBundleSeparator) + Replace(folder, '/', '_'),
            name.substr(slash + 1) + std::string(kAssetSuffix)};
  }
  return {std::string(kScriptBundlePrefix), name + std::string(kAssetSuffix)};
}

std::optional<std::string> ScriptFileResolver::LoadScriptBytes(std::string_view name) {
  if (!BuildFlags::IsEditor() && (BuildFlags::ResourcesMode || bundleMode_)) return LoadFromBundle(name);
  auto path = LocateScript(name);
  if (!path || path->empty() || !GameUtility::FileExists(*path)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return NativeScriptBridge::DecodeScript(name, std::string(std::istreambuf_iterator<char>(in), {}));
}

std::optional<std::string> ScriptFileResolver::LocateScript(std::string_view name) const {
  if (name.empty()) return std::string();
  if (fs::path(name).is_absolute()) return WithSuffix(name);
  std::string bare(name);
  if (EndsWith(bare, kScriptSuffix)) bare.resize(bare.size() - kScriptSuffix.size());
  bool editor = BuildFlags::IsEditor();
  for (const auto& pattern : searchPaths_) {
    std::string path = ReplaceAll(pattern, kSearchPlaceholder, bare);
    if (!editor) path += kAssetSuffix;
    if (GameUtility::FileExists(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptFileResolver::LoadFromBundle(std::string_view rawName) {
  std::string name = WithSuffix(rawName);
  std::shared_ptr<engine::TextAsset> asset;
  std::shared_ptr<engine::AssetBundle> bundle;
  if (BuildFlags::ResourcesMode) {
    asset = engine::Resources::Load<engine::TextAsset>(std::string(kResourcesScriptPrefix) + name);
  } else {
    auto where = NameBundle(name);
    bundle = LocateBundle(where.bundle);
    if (!bundle) return std::nullopt;
    asset = bundle->LoadAsset<engine::TextAsset>(where.asset);
  }
  if (!asset) return std::nullopt;
  std::string bytes = asset->bytes();
  engine::Resources::UnloadAsset(asset.get());
  return NativeScriptBridge::DecodeScript(rawName, std::move(bytes));
}

bool ScriptFileResolver::AddSearchRoot(std::string path, bool atFront) {
  if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end()) return false;
  if (atFront)
    searchPaths_.insert(searchPaths_.begin(), std::move(path));
  else
    searchPaths_.push_back(std::move(path));
  return true;
}

bool ScriptFileResolver::RemoveSearchPath(std::string_view path) {
  auto it = std::find(searchPaths_.begin(), searchPaths_.end(), path);
  if (it == searchPaths_.end()) return false;
  searchPaths_.erase(it);
  return true;
}

std::string ScriptFileResolver::SearchPathText() const {
  std::string out;
  for (const auto& p : searchPaths_) out += p + ";";
  return out;
}

std::string ScriptFileResolver::NotFoundMessage(std::string_view rawName) const {
  std::string name(rawName);
  std::string out = "script '" + name + "' not found:";
  for (const auto& p : searchPaths_) out += "\n\tno file '" + ReplaceAll(p, kSearchPlaceholder, name) + "'";
  if (bundleMode_) {
    size_t slash = name.rfind('/');
    std::string bundle = slash != std::string::npos && slash > 0
                             ? std::string(kScriptBundlePrefix) + "_" + Replace(name.substr(0, slash), '/', '_')
                             : std::string(kScriptBundlePrefix);
    out += "\n\tno file '" + name + "' in bundle '" + bundle + "'";
  }
  return out;
}

void ScriptFileResolver::CacheBundle(std::string name, std::shared_ptr<engine::AssetBundle> bundle) {
  bundles_[std::move(name)] = std::move(bundle);
}

void ScriptFileResolver::ReleaseBundles() {
  for (auto& [name, bundle] : bundles_)
    if (bundle) bundle->Unload(true);
  bundles_.clear();
}

std::shared_ptr<engine::AssetBundle> ScriptFileResolver::Cached(const std::string& bundleName) const {
  auto it = bundles_.find(bundleName);
  return it == bundles_.end() ? nullptr : it->second;
}

std::shared_ptr<engine::AssetBundle> ScriptFileResolver::LocateBundle(const std::string& bundleName) {
  return Cached(bundleName);
}

std::shared_ptr<engine::AssetBundle> BundleScriptLoader::LocateBundle(const std::string& bundleName) {
  if (auto cached = Cached(bundleName)) return cached;
  std::string file = bundleName + std::string(kBundleExtension);
  auto packaged = fs::path(GameUtility::PackageRoot()) / kScriptBundlePrefix / file;
  if (GameUtility::FileExists(packaged.string())) {
    if (auto bundle = engine::AssetBundle::LoadFromFile(packaged.string())) {
      CacheBundle(bundleName, bundle);
      return bundle;
    }
  }
  std::string persistent = GameUtility::PersistentRoot();
  if (!GameUtility::DirectoryExists(persistent)) return nullptr;
  // Downloaded packages: every entry of the persistent root, in name order.
  std::vector<fs::path> entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(persistent, ec)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    auto candidate = entry / kScriptBundlePrefix / file;
    if (!GameUtility::FileExists(candidate.string())) continue;
    if (auto bundle = engine::AssetBundle::LoadFromFile(candidate.string())) {
      CacheBundle(bundleName, bundle);
      return bundle;
    }
  }
  return nullptr;
}

}  // namespace core
