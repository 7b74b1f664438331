#pragma once
// Finds and reads every script the Lua state runs: from script bundles (named after the script's
// folder) on a device, from the engine's resources in resources mode, and from plain files found
// through search paths in the editor. Marked bytes are decrypted on the way.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AssetBundle;
}

namespace core {

struct ScriptBundleName {
  std::string bundle;  // e.g. "lua_ui_shop"
  std::string asset;   // e.g. "ShopView.lua.bytes"
};

class ScriptFileResolver {
 public:
  // The current resolver; a plain one (not in bundle mode) is made on first use.
  static ScriptFileResolver& Instance();
  static ScriptFileResolver* TryInstance() { return instance_; }
  // Where the script `name` lives in bundles (the script suffix is added when missing).
  static ScriptBundleName NameBundle(std::string_view name);

  explicit ScriptFileResolver(bool bundleMode = false);
  virtual ~ScriptFileResolver();
  ScriptFileResolver(const ScriptFileResolver&) = delete;
  ScriptFileResolver& operator=(const ScriptFileResolver&) = delete;

  bool BundleMode() const { return bundleMode_; }
  // The kit's file reader for running files and for require; none when not found.
  std::optional<std::string> LoadScriptBytes(std::string_view name);
  std::optional<std::string> LocateScript(std::string_view name) const;
  std::optional<std::string> LoadFromBundle(std::string_view name);

  bool AddSearchRoot(std::string path, bool atFront);
  bool RemoveSearchPath(std::string_view path);
  const std::vector<std::string>& SearchPaths() const { return searchPaths_; }
  std::string SearchPathText() const;
  std::string NotFoundMessage(std::string_view name) const;

  void CacheBundle(std::string name, std::shared_ptr<engine::AssetBundle> bundle);
  // Unloads every cached bundle with its assets and empties the cache.
  void ReleaseBundles();
  size_t cachedBundles() const { return bundles_.size(); }

 protected:
  // The cache alone for a plain resolver; the bundle loader also reads bundles from disk.
  virtual std::shared_ptr<engine::AssetBundle> LocateBundle(const std::string& bundleName);
  std::shared_ptr<engine::AssetBundle> Cached(const std::string& bundleName) const;

 private:
  static ScriptFileResolver* instance_;
  static std::unique_ptr<ScriptFileResolver> fallback_;
  bool bundleMode_;
  std::vector<std::string> searchPaths_;
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> bundles_;
};

// The resolver the script host makes: bundle mode, and bundles found under the package root
// or the persistent root are loaded from disk and cached.
class BundleScriptLoader : public ScriptFileResolver {
 public:
  BundleScriptLoader() : ScriptFileResolver(true) {}

 protected:
  std::shared_ptr<engine::AssetBundle> LocateBundle(const std::string& bundleName) override;
};

}  // namespace core
