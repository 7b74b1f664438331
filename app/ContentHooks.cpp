#include "app/ContentHooks.h"

#include "content/bundles/BundleManager.h"
#include "content/bundles/ContentLoader.h"
#include "content/bundles/PrefabLoader.h"

namespace app {

namespace {
// The current bundle manager, looked up on every call (the slot answers null without one).
class CurrentBundleManager : public core::BundleShortcuts {
 public:
  void ResetAsync() override { Manager().ResetAsync(); }
  void Reset() override { Manager().Reset(); }
  void EmptyHook() override { content::BundleManager::EmptyHook(); }
  void UnloadPackage(std::string_view folder) override { Manager().UnloadPackage(std::string(folder)); }
  void SetKeepList(const std::vector<std::string>& names) override { Manager().SetKeepList(names); }
  void LoadBundle(std::string_view name, std::function<void()> loaded) override {
    content::BundleManager::Callback callback;
    if (loaded) callback = [loaded = std::move(loaded)](const std::shared_ptr<content::BundleRecord>&) { loaded(); };
    Manager().LoadBundle(std::string(name), std::move(callback));
  }
  void ReleaseBundle(std::string_view name) override { Manager().ReleaseBundle(std::string(name), true); }

 private:
  static content::BundleManager& Manager() { return *content::BundleManager::Instance(); }
};

class CurrentPrefabLoader : public core::PrefabCleanup {
 public:
  void StartCleanup() override { content::PrefabLoader::StartCleanup(); }
};

// The content loader, made on first use as its accessor does.
class CurrentContentLoader : public core::ContentAssetLoader {
 public:
  std::shared_ptr<engine::Object> LoadAsset(std::string_view path) override {
    return content::ContentLoader::Instance().LoadAsset(path);
  }
  void LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done) override {
    content::ContentLoader::Instance().LoadAssetAsync(
        std::string(path), [done = std::move(done)](std::shared_ptr<engine::Sprite> sprite) {
          if (done) done(std::move(sprite));
        });
  }
};
}  // namespace

core::BundleShortcuts* CurrentBundleShortcuts() {
  static CurrentBundleManager shortcuts;
  return content::BundleManager::Instance() ? &shortcuts : nullptr;
}

core::PrefabCleanup* CurrentPrefabCleanup() {
  static CurrentPrefabLoader loader;
  return content::PrefabLoader::Instance() ? &loader : nullptr;
}

core::ContentAssetLoader* CurrentContentAssetLoader() {
  static CurrentContentLoader loader;
  return &loader;
}

}  // namespace app
