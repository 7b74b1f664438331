#pragma once
// The managers of higher subsystems that the core's script shortcuts reach: the bundle manager,
// the prefab loader, the loading panel and the content loader (content/ and ui/), and the
// managers that ManagerAccess hands to scripts. The core cannot name them, so the executable
// fills these slots at start; each slot gives the current instance, or null when there is none
// at the moment. An unfilled slot reads as "no such manager", and each caller applies its own
// rule for that (an error raised, nothing done, or nil for scripts).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace core {

// The bundle manager's operations behind GameUtility's bundle shortcuts.
class BundleShortcuts {
 public:
  virtual ~BundleShortcuts() = default;
  virtual void ResetAsync() = 0;
  virtual void Reset() = 0;
  virtual void EmptyHook() = 0;
  virtual void UnloadPackage(std::string_view folder) = 0;
  virtual void SetKeepList(const std::vector<std::string>& names) = 0;
  // `loaded` runs once the load has finished, whatever its record; null: no callback.
  virtual void LoadBundle(std::string_view name, std::function<void()> loaded) = 0;
  // Releases the bundle with its dependencies; whether it was given back is dropped.
  virtual void ReleaseBundle(std::string_view name) = 0;
};

// The prefab loader's clean-up routine, started on the loader itself.
class PrefabCleanup {
 public:
  virtual ~PrefabCleanup() = default;
  virtual void StartCleanup() = 0;
};

// The loading panel's two switches.
class LoadingPanelControl {
 public:
  virtual ~LoadingPanelControl() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetState(bool active, std::string_view trigger) = 0;
};

// The content loader's asset loads (a sprite, or null when loading failed).
class ContentAssetLoader {
 public:
  virtual ~ContentAssetLoader() = default;
  virtual std::shared_ptr<engine::Object> LoadAsset(std::string_view path) = 0;
  virtual void LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done) = 0;
};

struct HostHooks {
  std::function<BundleShortcuts*()> bundleManager;
  std::function<PrefabCleanup*()> prefabLoader;
  std::function<LoadingPanelControl*()> loadingPanel;
  std::function<ContentAssetLoader*()> contentLoader;
  // Manager components for scripts (an accessor may make its instance on first use).
  std::function<engine::Object*()> httpMessageClient;
  std::function<engine::Object*()> connectionHub;
  std::function<engine::Object*()> gameAudio;

  // The slots of the run; the executable replaces them at start (tests with fakes).
  static HostHooks& Current();

  // Each slot's current instance; null when the slot is empty or has none.
  static BundleShortcuts* BundleManager() { return Call(Current().bundleManager); }
  static PrefabCleanup* PrefabLoader() { return Call(Current().prefabLoader); }
  static LoadingPanelControl* LoadingPanel() { return Call(Current().loadingPanel); }
  static ContentAssetLoader* ContentLoader() { return Call(Current().contentLoader); }

 private:
  template <class T>
  static T* Call(const std::function<T*()>& slot) {
    return slot ? slot() : nullptr;
  }
};

}  // namespace core
