#include "content/bundles/PrefabLoader.h"

#include "content/bundles/BundleManager.h"
#include "content/bundles/BundleNameText.h"
#include "content/settings/ContentSettings.h"
#include "core/settings/BuildFlags.h"
#include "engine/Debug.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"

namespace content {

using engine::Debug;
using Clock = std::chrono::steady_clock;

namespace {
constexpr std::string_view kAwakeText = "PrefabLoader.Awake";
constexpr std::string_view kDuplicateText = "PrefabLoader: a second loader woke; it replaces the first";
constexpr std::string_view kLoadText = "PrefabLoader.LoadPrefabAsync ";
constexpr std::string_view kStartText = "PrefabLoader: loading ";
constexpr std::string_view kAddressText = "PrefabLoader: asset ";
constexpr std::string_view kFailedText = "PrefabLoader: failed to load prefab ";
constexpr std::string_view kErrorText = "PrefabLoader: instantiating or delivering failed for ";
constexpr std::string_view kAssetsMsText = "PrefabLoader: assets loaded in ms: ";
constexpr std::string_view kInstantiateMsText = "PrefabLoader: instantiated in ms: ";
constexpr std::string_view kDoneText = "PrefabLoader: done ";
constexpr std::string_view kReleaseText = "PrefabLoader.ReleaseByPath asset ";
constexpr std::string_view kCleanupText = "PrefabLoader: cleanup asked";
constexpr std::string_view kSweepText = "PrefabLoader: sweeping unused assets";
constexpr std::string_view kSweptText = "PrefabLoader: sweep done";
constexpr std::string_view kSweepMsText = "PrefabLoader: sweep took ms: ";
constexpr std::string_view kNoLoaderText = "PrefabLoader: no prefab loader to run the cleanup on";

engine::Ref<PrefabLoader>& InstanceSlot() {
  static engine::Ref<PrefabLoader> instance;
  return instance;
}


long long MillisSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::string ResourcePath(const std::string& path) {
  return std::string(settings::kPrefabPrefix) + std::string(settings::kPathSeparator) + path;
}
}  // namespace

engine::Ref<PrefabLoader> PrefabLoader::Instance() { return InstanceSlot(); }

void PrefabLoader::Awake() {
  Debug::Log(kAwakeText, this);
  if (InstanceSlot()) Debug::LogError(kDuplicateText, this);
  InstanceSlot() = engine::Ref<PrefabLoader>::FromRaw(this);
  Manager();
}

PrefabLoader& PrefabLoader::Require() {
  auto* loader = InstanceSlot().get();
  if (!loader) throw NoPrefabLoaderError();
  return *loader;
}

bool PrefabLoader::UseResources() { return core::BuildFlags::IsEditor() || core::BuildFlags::ResourcesMode; }

bool PrefabLoader::IsBusy() {
  auto* loader = InstanceSlot().get();
  return loader && (loader->cleanupRunning_ || loader->pendingLoads_ > 0);
}

BundleManager* PrefabLoader::Manager() {
  auto* manager = BundleManager::Instance().get();
  // Handed on every use, so a manager that woke after the loader waits for it too.
  if (manager && !manager->HasBusyCheck()) manager->SetBusyCheck([] { return PrefabLoader::IsBusy(); });
  return manager;
}

bool PrefabLoader::ManagerUnloading() {
  auto* manager = Manager();
  return manager && manager->IsUnloading();
}

PrefabLoader::Address PrefabLoader::MapPath(std::string_view path, bool wholePathRule) {
  const std::string lower = AsciiLower(path);
  const std::string prefix = std::string(settings::kPrefabPrefix) + std::string(settings::kPathSeparator);
  const std::string suffix(settings::kBundleSuffix);
  size_t slash = lower.rfind(settings::kPathSeparator);
  if (slash != std::string::npos && slash > 0) {
    std::string asset = lower.substr(slash + settings::kPathSeparator.size());
    std::string folder = lower.substr(0, slash);
    if (wholePathRule && lower.find(settings::kWholePathMarker) != std::string::npos) folder = lower;
    return {prefix + ReplaceAll(folder, settings::kPathSeparator, settings::kPathSeparatorReplacement) + suffix, asset};
  }
  return {prefix + lower + suffix, lower};
}

// ---------------------------------------------------------------------------------------------
// Loads

void PrefabLoader::LoadPrefabAsync(const std::string& path, Delivery deliver) {
  auto& loader = Require();
  Debug::Log(std::string(kLoadText) + path, &loader);
  loader.StartCoroutine(loader.LoadRoutine(path, std::move(deliver)));
}

void PrefabLoader::Deliver(const std::string& path, const Delivery& deliver, engine::Ref<engine::GameObject> instance) {
  if (!instance) Debug::LogError(std::string(kFailedText) + path, this);
  if (deliver) deliver(std::move(instance));
}

void PrefabLoader::Fail(const std::string& path, const Delivery& deliver) {
  try {
    Deliver(path, deliver, {});
  } catch (const std::exception& e) {
    Debug::LogError(std::string(kErrorText) + path + ": " + e.what(), this);
  }
}

engine::Coroutine PrefabLoader::LoadRoutine(std::string path, Delivery deliver) {
  while (ManagerUnloading() || cleanupRunning_ || pendingLoads_ > 0) co_await engine::WaitForFixedUpdate{};
  Debug::Log(std::string(kStartText) + path, this);
  ++pendingLoads_;
  if (UseResources()) {
    try {
      auto prefab = engine::Resources::Load<engine::Prefab>(ResourcePath(path));
      if (prefab)
        Deliver(path, deliver, engine::Instantiate(prefab));
      else
        Deliver(path, deliver, {});
    } catch (const std::exception& e) {
      Debug::LogError(std::string(kErrorText) + path + ": " + e.what(), this);
    }
    Finish();
    co_return;
  }
  LoadFromBundle(path, std::move(deliver));
}

void PrefabLoader::LoadFromBundle(const std::string& path, Delivery deliver) {
  const Address address = MapPath(path, true);
  Debug::Log(std::string(kAddressText) + address.asset + " in " + address.bundle, this);
  auto* manager = Manager();
  if (!manager) {
    Fail(path, deliver);
    Finish();
    return;
  }
  auto self = engine::Ref<PrefabLoader>::FromRaw(this);
  auto onRecord = [self, path, address, deliver](std::shared_ptr<BundleRecord> record) {
    auto* loader = self.get();
    if (!loader) return;
    const auto asked = Clock::now();
    if (!record) {
      loader->Fail(path, deliver);
      loader->Finish();
      return;
    }
    loader->bundleOfPath_[AsciiLower(path)] = address.bundle;
    record->LoadAssetsAsync<engine::Object>(
        {address.asset}, [self, path, address, deliver, asked](const std::vector<std::shared_ptr<engine::Object>>& assets) {
          auto* loader = self.get();
          if (!loader) return;
          Debug::Log(std::string(kAssetsMsText) + std::to_string(MillisSince(asked)), loader);
          auto prefab = assets.empty() ? nullptr : std::dynamic_pointer_cast<engine::Prefab>(assets.front());
          if (prefab) {
            try {
              const auto started = Clock::now();
              auto instance = engine::Instantiate(prefab);
              instance->SetName(address.asset);
              Debug::Log(std::string(kInstantiateMsText) + std::to_string(MillisSince(started)), loader);
              loader->Deliver(path, deliver, instance);
            } catch (const std::exception& e) {
              Debug::Log(std::string(kErrorText) + path + ": " + e.what(), loader);
            }
          } else {
            loader->Fail(path, deliver);
          }
          loader->Finish();
          Debug::Log(std::string(kDoneText) + address.asset, loader);
        });
  };
  try {
    manager->LoadBundle(address.bundle, onRecord);
  } catch (const std::exception& e) {
    // A name the manager refuses: the load fails here and the loader is not left busy.
    Debug::LogError(std::string(kErrorText) + path + ": " + e.what(), this);
    Fail(path, deliver);
    Finish();
  }
}

// ---------------------------------------------------------------------------------------------
// Preloads and releases

void PrefabLoader::Preload(const std::string& path, std::function<void(bool)> done) {
  auto& loader = Require();
  auto finish = [done](bool ok) {
    if (!done) return;
    try {
      done(ok);
    } catch (const std::exception&) {
      // dropped: a preload's caller gets no second answer
    }
  };
  if (UseResources()) {
    bool ok = false;
    try {
      if (auto prefab = engine::Resources::Load<engine::Prefab>(ResourcePath(path))) {
        prefab->hideFlags |= engine::HideFlags::DontUnloadUnusedAsset;
        ok = true;
      }
    } catch (const std::exception&) {
    }
    finish(ok);
    return;
  }
  const Address address = MapPath(path, false);
  Debug::Log(std::string(kAddressText) + address.asset + " in " + address.bundle, &loader);
  auto* manager = Manager();
  if (!manager) {
    finish(false);
    return;
  }
  auto self = engine::Ref<PrefabLoader>::FromRaw(&loader);
  const std::string key = AsciiLower(path);
  try {
    manager->LoadBundle(address.bundle, [self, key, address, finish](std::shared_ptr<BundleRecord> record) {
      if (!record) {
        finish(false);
        return;
      }
      if (auto* l = self.get()) l->bundleOfPath_[key] = address.bundle;
      record->LoadAssetsAsync<engine::Object>({address.asset}, [finish](const std::vector<std::shared_ptr<engine::Object>>& assets) {
        auto prefab = assets.empty() ? nullptr : std::dynamic_pointer_cast<engine::Prefab>(assets.front());
        if (prefab) prefab->hideFlags |= engine::HideFlags::DontUnloadUnusedAsset;
        finish(prefab != nullptr);
      });
    });
  } catch (const std::exception& e) {
    Debug::LogError(std::string(kErrorText) + path + ": " + e.what(), &loader);
    finish(false);
  }
}

void PrefabLoader::ReleaseByPath(const std::string& path) {
  auto& loader = Require();
  if (UseResources()) return;
  Address address = MapPath(path, false);
  // The bundle this path's load opened: a whole-path prefab's own bundle, not its folder's.
  // Kept after the release: a second release of the path names the same bundle again.
  if (auto it = loader.bundleOfPath_.find(AsciiLower(path)); it != loader.bundleOfPath_.end()) address.bundle = it->second;
  Debug::Log(std::string(kReleaseText) + address.asset + " in " + address.bundle, &loader);
  if (auto* manager = Manager()) manager->ReleaseBundle(address.bundle, true);
}

// ---------------------------------------------------------------------------------------------
// The unused-asset sweep

void PrefabLoader::StartCleanup() {
  auto* loader = InstanceSlot().get();
  if (!loader) {
    Debug::LogError(kNoLoaderText);
    return;
  }
  loader->StartCoroutine(loader->CreateCleanupRoutine());
}

engine::Coroutine PrefabLoader::CreateCleanupRoutine() {
  Debug::Log(kCleanupText, this);
  while (ManagerUnloading() || pendingLoads_ > 0) co_await engine::WaitForFixedUpdate{};
  Debug::Log(kSweepText, this);
  cleanupRunning_ = true;
  const auto started = Clock::now();
  co_await engine::WaitFor(engine::Resources::UnloadUnusedAssets());
  Debug::Log(kSweptText, this);
  Debug::Log(std::string(kSweepMsText) + std::to_string(MillisSince(started)), this);
  cleanupRunning_ = false;
}

}  // namespace content
