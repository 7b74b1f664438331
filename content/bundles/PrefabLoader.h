#pragma once
// Gives scripts prefabs by resource path: maps the path to an asset bundle and an asset name,
// opens the bundle through the bundle manager, loads the prefab, instantiates it and hands the
// instance over. Loads run strictly one after another and never while the bundle manager's
// unloading pass or the unused-asset sweep runs. Preloads keep a prefab's bundle open and mark
// the prefab so the sweep keeps it. In the editor and in resources mode the same paths are read
// from the engine's resources (under the prefab prefix) instead of bundles.
//
// A singleton component on the bootstrap object (Awake takes over the instance, with an error line
// for a duplicate). Knows nothing of Lua: the binding turns the delivery into a script call.
// Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace content {

class BundleManager;

// A static operation was called while no prefab loader exists.
class NoPrefabLoaderError : public std::logic_error {
 public:
  NoPrefabLoaderError() : std::logic_error("PrefabLoader: no prefab loader exists") {}
};

class PrefabLoader : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "PrefabLoader";
  std::string_view TypeName() const override { return kTypeName; }

  // Receives the instance, or null when the load failed.
  using Delivery = std::function<void(engine::Ref<engine::GameObject>)>;

  // Where a resource path lives in bundle mode: the bundle's name and the asset's name.
  struct Address {
    std::string bundle;
    std::string asset;
    bool operator==(const Address&) const = default;
  };
  // Lower-cases the path (ASCII) and maps it; with the whole-path rule a path holding the
  // whole-path marker has a bundle named after the whole path.
  static Address MapPath(std::string_view path, bool wholePathRule);

  static engine::Ref<PrefabLoader> Instance();
  // Throw NoPrefabLoaderError without an instance.
  static void LoadPrefabAsync(const std::string& path, Delivery deliver);
  static void Preload(const std::string& path, std::function<void(bool)> done);
  static void ReleaseByPath(const std::string& path);
  // Starts the unused-asset sweep on the loader (an error line without one).
  static void StartCleanup();
  // The sweep as a routine, for callers that run it themselves.
  engine::Coroutine CreateCleanupRoutine();

  // A sweep runs or a load is pending; false without a loader.
  static bool IsBusy();
  static bool UseResources();

  bool CleanupRunning() const { return cleanupRunning_; }
  int32_t PendingLoads() const { return pendingLoads_; }

  void Awake() override;

 private:
  engine::Coroutine LoadRoutine(std::string path, Delivery deliver);
  void LoadFromBundle(const std::string& path, Delivery deliver);
  void Deliver(const std::string& path, const Delivery& deliver, engine::Ref<engine::GameObject> instance);
  void Fail(const std::string& path, const Delivery& deliver);
  void Finish() {
    if (pendingLoads_ > 0) --pendingLoads_;
  }
  static PrefabLoader& Require();
  static bool ManagerUnloading();
  // The current bundle manager (null without one), told to wait for this loader's busy flag.
  static BundleManager* Manager();

  bool cleanupRunning_ = false;
  int32_t pendingLoads_ = 0;
  // The bundle each path's last load or preload opened (lower-cased path), for ReleaseByPath.
  std::map<std::string, std::string, std::less<>> bundleOfPath_;
};

}  // namespace content
