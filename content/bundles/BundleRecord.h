#pragma once
// One open asset bundle as the bundle manager keeps it: the bundle, the name it was opened under,
// its reference count and the records it depends on. The count is 1 while the record is
// registered as loaded, plus 1 for each record that lists it as a dependency, plus 1 for each
// temporary hold of a load in progress; only a count of exactly 1 can be given back. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/bundles/AssetBatchLoad.h"
#include "engine/Behaviour.h"
#include "engine/assets/AssetBundle.h"

namespace content {

class BundleRecord : public std::enable_shared_from_this<BundleRecord> {
 public:
  // With a bundle and a non-empty name the count starts at 1; otherwise an error line and 0.
  BundleRecord(std::shared_ptr<engine::AssetBundle> bundle, std::string name,
               engine::Ref<engine::Behaviour> host = {});

  std::shared_ptr<engine::AssetBundle> Bundle;
  std::string Name;
  int32_t RefCount = 0;
  // Runs the record's coroutines (the bundle manager).
  engine::Ref<engine::Behaviour> Host;
  // Each entry holds one count on the dependency.
  std::vector<std::shared_ptr<BundleRecord>> Dependencies;
  // Game time (seconds) at which RefCount last fell to 0.
  float LastReleaseTime = 0;

  void AddDependency(const std::shared_ptr<BundleRecord>& dependency);
  // Raises the count; returns the new count.
  int32_t Retain();
  int DependencyCount() const { return static_cast<int>(Dependencies.size()); }
  // Release on every dependency, then an empty list.
  void ReleaseDependencies();
  // Lowers the count; at 0 the release cascades to the dependencies and the time is noted.
  // Nothing when the count is already 0.
  void Release();
  // Count 0 and released more than 10 seconds of game time ago (strictly).
  bool CanUnload() const;
  // Forgets the dependencies without releasing them, closes the bundle and destroys its assets.
  void Unload();

  // Loads the named assets on the host's coroutines; `completed` receives the ones found, in
  // order. Without a host (or a bundle) it logs an error and completes at once with none.
  template <class T = engine::Object>
  void LoadAssetsAsync(std::vector<std::string> names,
                       std::function<void(const std::vector<std::shared_ptr<T>>&)> completed);

 private:
  bool StartBatch(AssetBatchLoadBase& task, engine::Coroutine routine) const;
};

template <class T>
void BundleRecord::LoadAssetsAsync(std::vector<std::string> names,
                                   std::function<void(const std::vector<std::shared_ptr<T>>&)> completed) {
  auto task = std::make_shared<AssetBatchLoad<T>>();
  task->Name = AssetBatchLoadBase::LabelFor(names);
  task->Names = std::move(names);
  task->Bundle = Bundle;
  task->Completed = std::move(completed);
  if (!StartBatch(*task, task->Run()) && task->Completed) task->Completed({});
}

}  // namespace content
