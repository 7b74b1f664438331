#pragma once
// Asset bundles: one zip file holding named assets, with an index entry "__index__" of lines
// "<asset name>\t<type>\t<entry path>". The engine refuses to load one file twice at once.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"
#include "engine/assets/AssetCast.h"

namespace engine {

class AssetBundle : public Object {
 public:
  static constexpr std::string_view kTypeName = "AssetBundle";
  static constexpr std::string_view kIndexEntry = "__index__";
  std::string_view TypeName() const override { return kTypeName; }
  ~AssetBundle() override;

  // Null (and an error line) when the file is missing, not a bundle, or already loaded.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  class CreateRequest;
  // Reads the file on a worker thread; the request is done at a later frame.
  static std::shared_ptr<CreateRequest> LoadFromFileAsync(const std::string& path);
  // A bundle held in memory (a downloaded file, for example); null (and an error line) when the
  // bytes are not a bundle. `label` names it in errors and as its path.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string label = "<memory>");
  // Reads the bytes on a worker thread; the request is done at a later frame.
  static std::shared_ptr<CreateRequest> LoadFromMemoryAsync(std::string bytes, std::string label = "<memory>");
  // Bundles currently loaded (not unloaded), for the engine's duplicate check.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

  const std::string& path() const { return path_; }
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view name) const;
  // An entry of exactly this name (no case or extension folding).
  bool ContainsExact(std::string_view name) const { return !unloaded_ && index_.find(name) != index_.end(); }
  // By asset name (exact, then ignoring case, then without extension); null when absent. A name
  // loads as the same object until the bundle closes or the sweep frees it; typed loads convert
  // as AssetAs does (a picture as a sprite or a texture).
  std::shared_ptr<Object> LoadAsset(std::string_view name);
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return AssetAs<T>(LoadAsset(name));
  }
  class AssetRequest;
  std::shared_ptr<AssetRequest> LoadAssetAsync(std::string_view name);
  // Closes the bundle; with true also destroys the assets loaded from it.
  void Unload(bool unloadAllLoadedObjects);
  // Destroys the loaded assets that only the bundle still holds (and that are not marked
  // HideFlags::DontUnloadUnusedAsset); returns how many.
  size_t UnloadUnusedAssets();
  bool unloaded() const { return unloaded_; }

  struct Entry {
    std::string type;
    std::string zipPath;
  };

 private:
  struct Archive;
  AssetBundle(std::string path, std::unique_ptr<Archive> archive, std::map<std::string, Entry, std::less<>> index);
  static std::shared_ptr<AssetBundle> Open(const std::string& path, std::string& error);
  static std::shared_ptr<AssetBundle> OpenMemory(std::string bytes, const std::string& label, std::string& error);
  static std::shared_ptr<AssetBundle> ReadIndex(std::string path, std::unique_ptr<Archive> archive,
                                                std::string& error);
  const std::pair<const std::string, Entry>* FindEntry(std::string_view name) const;
  void DestroyNow() override;

  std::string path_;
  std::unique_ptr<Archive> archive_;
  std::map<std::string, Entry, std::less<>> index_;
  std::vector<std::weak_ptr<Object>> loaded_;
  // Loaded assets by entry name: a second load of a name gives the same object.
  std::map<std::string, std::shared_ptr<Object>, std::less<>> cache_;
  bool unloaded_ = false;
};

class AssetBundle::CreateRequest : public AsyncOperation {
 public:
  std::shared_ptr<AssetBundle> assetBundle;
};

class AssetBundle::AssetRequest : public AsyncOperation {
 public:
  std::shared_ptr<Object> asset;
};

}  // namespace engine
