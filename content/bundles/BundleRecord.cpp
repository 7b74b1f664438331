/*
 * Counts the users of one open bundle and decides when it may close. Taking a dependency raises
 * its count; the release that brings a record to 0 hands those counts back, so a chain of records
 * unwinds by itself. Closing is a later step: CanUnload compares the noted release time with the
 * current game time.
 */
#include "content/bundles/BundleRecord.h"

#include "content/settings/ContentSettings.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace content {

BundleRecord::BundleRecord(std::shared_ptr<engine::AssetBundle> bundle, std::string name,
                           engine::Ref<engine::Behaviour> host)
    : Bundle(std::move(bundle)), Name(std::move(name)), Host(std::move(host)) {
  if (Bundle && !Name.empty()) {
    RefCount = 1;
  } else {
    engine::Debug::LogError("BundleRecord: made without a bundle or a name ('" + Name + "')");
  }
}

// Takes one count per call, so adding a record twice means two releases later.
void BundleRecord::AddDependency(const std::shared_ptr<BundleRecord>& dependency) {
  if (!dependency) return;
  dependency->Retain();
  Dependencies.push_back(dependency);
}

int32_t BundleRecord::Retain() { return ++RefCount; }

void BundleRecord::ReleaseDependencies() {
  // A copy: a dependency's release cannot change this list, but the list is emptied after.
  auto deps = std::move(Dependencies);
  Dependencies.clear();
  for (auto& d : deps) d->Release();
}

void BundleRecord::Release() {
  // Stops a surplus release from going negative and repeating the cascade.
  if (RefCount == 0) return;
  if (--RefCount > 0) return;
  ReleaseDependencies();
  LastReleaseTime = static_cast<float>(engine::Time::time());
}

bool BundleRecord::CanUnload() const {
  if (RefCount > 0) return false;
  return engine::Time::time() - static_cast<double>(LastReleaseTime) > settings::kReleasedBundleAge;
}

void BundleRecord::Unload() {
  // Counts are not given back here; Release has already done that on reaching 0.
  Dependencies.clear();
  if (Bundle) Bundle->Unload(true);
}

bool BundleRecord::StartBatch(AssetBatchLoadBase& task, engine::Coroutine routine) const {
  auto host = Host.lock();
  if (!host) {
    engine::Debug::LogError("BundleRecord '" + Name + "': no host to load assets on (" + task.Name + ")");
    return false;
  }
  if (!host->StartCoroutine(std::move(routine))) {
    engine::Debug::LogError("BundleRecord '" + Name + "': the host could not start the asset load (" + task.Name + ")");
    return false;
  }
  return true;
}

}  // namespace content
