#pragma once
// Owns every asset bundle the application opens for content. It knows the bundles' dependencies
// from the manifest bundles (the installed content's and one per package folder), opens bundles
// asynchronously one at a time in the order asked, a bundle's dependencies before the bundle,
// counts references between bundles (BundleRecord), and closes bundles nobody has needed for
// more than 10 seconds of game time. Callers hold no counts of their own: LoadBundle does not
// raise a count, ReleaseBundle gives back a bundle only when nothing depends on it and no load
// holds it. In the editor or in resources mode it reads no manifest and answers loads with null.
//
// A singleton component on the bootstrap object: Awake takes over the instance (an error line
// for a duplicate) and reads the manifests; Start starts the unloading loop. Main thread only.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/bundles/BundleLoadRequest.h"
#include "content/bundles/BundleRecord.h"
#include "content/bundles/PendingBundleCallback.h"
#include "engine/Behaviour.h"
#include "engine/assets/AssetBundleManifest.h"

namespace content {

// A package-form name whose marker sits too near its end (no file path after it), or that has no
// second '/'-separated segment (no package folder). Thrown by LoadBundle and LoadBundleSync
// before anything is registered.
class BundleNameError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class BundleManager : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "BundleManager";
  std::string_view TypeName() const override { return kTypeName; }
  using Callback = std::function<void(std::shared_ptr<BundleRecord>)>;

  BundleManager();
  // The current manager; null when none woke or it was destroyed.
  static engine::Ref<BundleManager> Instance();

  void Awake() override;
  void Start() override;
  // Sets up the tables and reads the manifests (Awake calls it).
  void Init();
  // Reads the installed content's manifest and every package folder's (synchronously).
  void LoadManifests();

  // Asynchronous open: the callback (may be empty) receives the record, or null when the bundle
  // or one of its dependencies did not open. Throws BundleNameError for a malformed name, its own
  // or one its manifest lists as a dependency; nothing is then registered, held or queued.
  void LoadBundle(std::string name, Callback callback = {});
  // Synchronous opens (from the package root only): the record / the bundle, or null.
  std::shared_ptr<BundleRecord> LoadBundleSync(std::string name);
  std::shared_ptr<engine::AssetBundle> LoadSync(const std::string& name, bool withDependencies);
  // Gives a bundle back (the name resolved as LoadBundle resolves it); false when it is kept,
  // not loaded, or still needed. With dependencies, former dependencies nobody needs go too.
  bool ReleaseBundle(std::string name, bool withDependencies);

  bool IsLoaded(std::string_view name) const;
  // A request of that name waits in the queue or runs at its head.
  bool IsQueued(std::string_view name) const;

  // Names ReleaseBundle refuses to release.
  void SetKeepList(const std::vector<std::string>& names);
  void AddToKeepList(const std::vector<std::string>& names);
  void RemoveFromKeepList(const std::vector<std::string>& names);
  void ClearKeepList();

  // Close every bundle and empty the keep list; pending loads go on against the emptied tables.
  // Reset reads the manifests again at once, ResetAsync reloads the main manifest asynchronously.
  void Reset();
  void ResetAsync();
  // Closes the bundles of one package folder, those named "@pk/<folder>/..." (every package-form
  // bundle for an empty name).
  void UnloadPackage(const std::string& folder);

  // True while the unloading loop walks the released bundles (prefab loads wait for it).
  bool IsUnloading() const { return isUnloading_; }
  // The unloading loop waits, one fixed-update step at a time, while this says busy (the prefab
  // loader hands its own); without one it does not wait.
  void SetBusyCheck(std::function<bool()> busy) { busyCheck_ = std::move(busy); }
  bool HasBusyCheck() const { return static_cast<bool>(busyCheck_); }
  // Has no effect (scripts reach it through the utility library).
  static void EmptyHook() {}

  // The name a bundle is opened under: unchanged when the package root holds the file, else the
  // package form of the first package folder that holds it, else unchanged.
  std::string ResolveBundleName(std::string_view name) const;
  // Every bundle the name needs (transitively), from its package's manifest or the main one.
  std::vector<std::string> GetDependencies(std::string_view name) const;
  // The file a name opens: the persistent root + the text after the marker for a package-form
  // name, else the package root + the name. Throws BundleNameError.
  std::string BundlePath(std::string_view name) const;
  // The package folder of a package-form name (its second '/'-separated segment).
  static std::string PackageFolderOf(std::string_view name);
  static bool IsPackageForm(std::string_view name);

  // State, read by tests and diagnostics.
  const std::string& ManifestBundleName() const { return manifestBundleName_; }
  const std::shared_ptr<engine::AssetBundleManifest>& Manifest() const { return manifest_; }
  const std::map<std::string, std::shared_ptr<engine::AssetBundleManifest>, std::less<>>& FolderManifests() const {
    return folderManifests_;
  }
  const std::map<std::string, std::shared_ptr<BundleRecord>, std::less<>>& Loaded() const { return loaded_; }
  const std::vector<std::shared_ptr<BundleRecord>>& Released() const { return released_; }
  const std::vector<std::string>& KeepList() const { return keepList_; }
  size_t QueueLength() const { return loadQueue_.size(); }
  bool IsWaitedFor(std::string_view name) const { return inProgress_.find(name) != inProgress_.end(); }
  // The record of a name: loaded, else the first released one; null when absent.
  std::shared_ptr<BundleRecord> FindRecord(std::string_view name) const;

 private:
  struct LoadCall;
  struct QueuedRequest {
    std::shared_ptr<BundleLoadRequest> request;
    bool ended = false;  // its waiters are being called: a new request of the name may queue
  };

  void LoadAsync(const std::string& name, bool withDependencies);
  bool ReleaseNamed(const std::string& name, bool withDependencies);
  bool TryRevive(LoadCall& call);
  void OnBundleLoaded(LoadCall& call, std::shared_ptr<engine::AssetBundle> bundle);
  void OnRequestFinished(const std::string& name);
  static void ReleaseHolds(LoadCall& call);
  // Attaches every name of deps that is loaded; a warning line for each missing one. Returns
  // whether all were attached.
  bool AttachDependencies(BundleRecord& record, const std::vector<std::string>& deps);
  void Enqueue(std::shared_ptr<BundleLoadRequest> request);
  engine::Coroutine RunQueue();
  engine::Coroutine AutoUnload();
  void UnloadPass();
  void CloseAll();
  void ReloadManifestAsync();
  std::vector<std::string> PackageFolders() const;
  std::shared_ptr<engine::AssetBundleManifest> ReadManifest(const std::string& path, bool& opened) const;
  std::vector<std::shared_ptr<BundleRecord>>::iterator FindReleased(std::string_view name);
  std::shared_ptr<BundleRecord> Revive(std::vector<std::shared_ptr<BundleRecord>>::iterator it);
  bool Kept(std::string_view name) const;
  static bool WithoutBundles();
  void CallBack(const Callback& callback, const std::shared_ptr<BundleRecord>& record) const;

  std::string manifestBundleName_;
  std::shared_ptr<engine::AssetBundleManifest> manifest_;
  std::map<std::string, std::shared_ptr<engine::AssetBundleManifest>, std::less<>> folderManifests_;
  std::map<std::string, std::shared_ptr<BundleRecord>, std::less<>> loaded_;
  std::deque<QueuedRequest> loadQueue_;
  std::map<std::string, std::vector<PendingBundleCallback>, std::less<>> inProgress_;
  std::vector<std::string> keepList_;
  std::vector<std::shared_ptr<BundleRecord>> released_;
  bool isUnloading_ = false;
  std::function<bool()> busyCheck_;
};

}  // namespace content
