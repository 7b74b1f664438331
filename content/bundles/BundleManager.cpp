/*
 * Moves bundle records between a load queue, the table of loaded bundles and a list of released
 * ones waiting to be closed. LoadBundle registers a waiter and has LoadAsync queue absent
 * dependencies and then the bundle; RunQueue works through the requests, and OnRequestFinished
 * answers the waiters with the record or null. ReleaseBundle moves an unneeded record to
 * released_, where a later load can revive it until UnloadPass closes it. LoadSync bypasses the
 * queue, so a name can become loaded while its request is still pending, and the queue code checks
 * for that. Manifests must be read before loads, because dependencies come from them.
 */
#include "content/bundles/BundleManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/log/CompositeFormat.h"
#include "core/settings/BuildFlags.h"
#include "engine/Application.h"
#include "engine/Debug.h"

namespace content {

namespace fs = std::filesystem;
using engine::Debug;

namespace {
// Log texts; most are followed by a bundle name.
constexpr std::string_view kAwakeText = "BundleManager.Awake";
constexpr std::string_view kDuplicateText = "BundleManager: a second manager woke; it replaces the first";
constexpr std::string_view kInitText = "BundleManager.Init";
constexpr std::string_view kManifestFoundText = "BundleManager: manifest loaded: ";
constexpr std::string_view kManifestMissingText = "BundleManager: no manifest: ";
constexpr std::string_view kPackageManifestText = "BundleManager: package manifest loaded: ";
constexpr std::string_view kPackageManifestMissingText = "BundleManager: package manifest without its asset: ";
constexpr std::string_view kPackageDependenciesText = "BundleManager: dependencies from the package manifest of ";
constexpr std::string_view kMainDependenciesText = "BundleManager: dependencies from the main manifest";
constexpr std::string_view kNoBundlesText = "BundleManager: bundles are not used in the editor or in resources mode: ";
constexpr std::string_view kAlreadyQueuedText = "BundleManager: already queued: ";
constexpr std::string_view kSelfDependencyText = "BundleManager: a bundle lists itself as a dependency: ";
constexpr std::string_view kQueueingText = "BundleManager: queueing ";
constexpr std::string_view kMissingDependencyText = "BundleManager: missing dependency of ";
constexpr std::string_view kIncompleteText = "BundleManager: not all dependencies are loaded, released at once: ";
constexpr std::string_view kLoadedTwiceText = "BundleManager: opened but already loaded: ";
constexpr std::string_view kOpenFailedText = "BundleManager: bundle did not open: ";
constexpr std::string_view kOpenedText = "BundleManager: opened ";
constexpr std::string_view kReleaseText = "BundleManager.ReleaseBundle ";
constexpr std::string_view kSkipWaitedText = "BundleManager: still waited for, not closed: ";
constexpr std::string_view kClosingText = "BundleManager: closing ";
constexpr std::string_view kLoadSyncText = "BundleManager.LoadSync ";
constexpr std::string_view kOpeningSyncText = "BundleManager: opening synchronously ";
constexpr std::string_view kSyncFailedText = "BundleManager: synchronous open failed: ";
constexpr std::string_view kResetText = "BundleManager: closing every bundle";
constexpr std::string_view kQueueBusyText = "BundleManager: loads are still queued";
constexpr std::string_view kWaitersBusyText = "BundleManager: callers are still waiting for bundles";
constexpr std::string_view kUnloadPackageText = "BundleManager.UnloadPackage ";
constexpr std::string_view kManifestReloadedText = "BundleManager: manifest reloaded in ms: ";

// A function-local static is built on first use, so the slot is ready whichever code asks for it
// first, even during static initialisation.
engine::Ref<BundleManager>& InstanceSlot() {
  static engine::Ref<BundleManager> instance;
  return instance;
}

// The span points into the caller's braced list, which lives until the end of the calling
// expression. The text is therefore built here and returned by value.
std::string Format(std::string_view format, std::initializer_list<core::FormatArg> args) {
  return core::CompositeFormat(format, std::span<const core::FormatArg>(args.begin(), args.size()));
}

// rel must be relative: when the right side of fs::path's "/" is absolute, the root is dropped, so
// on POSIX "/data" joined with "/x" gives "/x".
std::string Join(const std::string& root, std::string_view rel) { return (fs::path(root) / fs::path(rel)).string(); }

// The error_code overload turns a missing or unreadable path into false instead of an exception. A
// directory of that name also gives false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}
}  // namespace

// One call of LoadAsync: its name, its dependency array and its hold list, shared by the
// request's completion functions.
struct BundleManager::LoadCall {
  std::string name;
  // Dependency names from the manifest with the bundle's own name left out. Empty when the bundle
  // is itself being queued as a dependency.
  std::vector<std::string> deps;
  // Each entry stands for one extra count on a loaded dependency, taken in LoadAsync and given
  // back by ReleaseHolds.
  std::vector<std::shared_ptr<BundleRecord>> holds;
};

BundleManager::BundleManager() = default;

engine::Ref<BundleManager> BundleManager::Instance() { return InstanceSlot(); }

// Checked on entry by LoadManifests, LoadBundle, LoadBundleSync and ReloadManifestAsync, so in
// these modes no manifest is read and the queue gets no request through LoadBundle.
bool BundleManager::WithoutBundles() { return core::BuildFlags::IsEditor() || core::BuildFlags::ResourcesMode; }

// ---------------------------------------------------------------------------------------------
// Start-up and manifests

void BundleManager::Awake() {
  Debug::Log(kAwakeText, this);
  if (InstanceSlot()) Debug::LogError(kDuplicateText, this);
  InstanceSlot() = engine::Ref<BundleManager>::FromRaw(this);
  Init();
}

void BundleManager::Start() { StartCoroutine(AutoUnload()); }

// The manifest bundle's name has to be set before LoadManifests, which builds the main path and
// the package paths from it.
void BundleManager::Init() {
  Debug::Log(kInitText, this);
  manifestBundleName_ = std::string(settings::kManifestBundleName);
  loaded_.clear();
  loadQueue_.clear();
  inProgress_.clear();
  keepList_.clear();
  released_.clear();
  LoadManifests();
}

// Null has two meanings, and opened tells them apart: false when the bundle itself did not open,
// true when it opened but held no manifest asset. LoadManifests treats the two differently for
// package folders.
std::shared_ptr<engine::AssetBundleManifest> BundleManager::ReadManifest(const std::string& path, bool& opened) const {
  opened = false;
  auto bundle = engine::AssetBundle::LoadFromFile(path);
  if (!bundle) return nullptr;
  opened = true;
  auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(settings::kManifestAssetName);
  bundle->Unload(false);  // the manifest outlives its bundle
  return manifest;
}

// Reads the disk on each call. ResolveBundleName can therefore find a package folder added since
// the last LoadManifests, while folderManifests_ has no entry for it yet and GetDependencies falls
// back to the main manifest.
std::vector<std::string> BundleManager::PackageFolders() const {
  std::vector<std::string> folders;
  std::error_code ec;
  const std::string root = core::GameUtility::PersistentRoot();
  // No persistent root simply means no packages.
  if (!fs::is_directory(root, ec)) return folders;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (!entry.is_directory(ec)) continue;
    std::string folder = entry.path().filename().string();
    if (folder.starts_with(settings::kPackageFolderPrefix)) folders.push_back(std::move(folder));
  }
  // Sorted, so that the first package holding a name is the same on every file system.
  std::sort(folders.begin(), folders.end());
  return folders;
}

void BundleManager::LoadManifests() {
  if (WithoutBundles()) return;
  manifest_ = nullptr;
  const std::string mainPath = Join(core::GameUtility::PackageRoot(), manifestBundleName_);
  bool opened = false;
  manifest_ = ReadManifest(mainPath, opened);
  Debug::Log(std::string(manifest_ ? kManifestFoundText : kManifestMissingText) + mainPath, this);

  // Emptied before the scan, so a package folder that has gone from the disk does not keep its old
  // manifest.
  folderManifests_.clear();
  const std::string persistent = core::GameUtility::PersistentRoot();
  for (const std::string& folder : PackageFolders()) {
    const std::string path = Join(persistent, Format(settings::kPackageFileFormat, {folder, manifestBundleName_}));
    if (!FileExists(path)) continue;
    auto manifest = ReadManifest(path, opened);
    // No entry is stored for a bundle that did not open, so names of that folder use the main
    // manifest. A bundle that opened without its asset is stored as null below, and names of that
    // folder then get no dependencies at all.
    if (!opened) continue;
    folderManifests_[folder] = manifest;
    Debug::Log(std::string(manifest ? kPackageManifestText : kPackageManifestMissingText) + folder, this);
  }
}

// ---------------------------------------------------------------------------------------------
// Names

bool BundleManager::IsPackageForm(std::string_view name) { return name.find(settings::kPackageMarker) != std::string_view::npos; }

// For "@pk/pkg_x/ui/a" the first slash is at 3, the rest is "pkg_x/ui/a" and the result is
// "pkg_x". With no second slash the whole rest is the folder, because substr accepts npos as a
// length; "@pk//a" gives an empty folder and throws.
std::string BundleManager::PackageFolderOf(std::string_view name) {
  size_t first = name.find('/');
  if (first == std::string_view::npos) throw BundleNameError("bundle name has no package folder: " + std::string(name));
  std::string_view rest = name.substr(first + 1);
  std::string_view folder = rest.substr(0, rest.find('/'));
  if (folder.empty()) throw BundleNameError("bundle name has no package folder: " + std::string(name));
  return std::string(folder);
}

std::string BundleManager::BundlePath(std::string_view name) const {
  size_t at = name.find(settings::kPackageMarker);
  if (at == std::string_view::npos) return Join(core::GameUtility::PackageRoot(), name);
  // Requires at least one character after the skipped marker. The test also keeps the substr below
  // within range, which would otherwise throw std::out_of_range instead of BundleNameError.
  if (at + settings::kPackageMarkerSkip >= name.size())
    throw BundleNameError("bundle name has no file after its package marker: " + std::string(name));
  return Join(core::GameUtility::PersistentRoot(), name.substr(at + settings::kPackageMarkerSkip));
}

// The package root wins over the package folders, and among those the first in sorted order wins.
// A file "ui/a" found in folder pkg_x becomes "@pk/pkg_x/ui/a", the name under which the bundle is
// then registered, queued and released.
std::string BundleManager::ResolveBundleName(std::string_view name) const {
  if (FileExists(Join(core::GameUtility::PackageRoot(), name))) return std::string(name);
  const std::string persistent = core::GameUtility::PersistentRoot();
  for (const std::string& folder : PackageFolders()) {
    std::string candidate = Format(settings::kPackageFileFormat, {folder, name});
    if (FileExists(Join(persistent, candidate))) return Format(settings::kPackageNameFormat, {candidate});
  }
  return std::string(name);
}

std::vector<std::string> BundleManager::GetDependencies(std::string_view name) const {
  if (IsPackageForm(name)) {
    const std::string folder = PackageFolderOf(name);
    auto it = folderManifests_.find(folder);
    // The main manifest stands in only when the folder has no entry. An entry holding null is used
    // as it is and leads to the empty result below.
    const auto& manifest = it != folderManifests_.end() ? it->second : manifest_;
    if (!manifest) return {};
    auto deps = manifest->GetAllDependencies(name);
    Debug::LogError(std::string(kPackageDependenciesText) + folder, this);
    return deps;
  }
  if (!manifest_) return {};
  auto deps = manifest_->GetAllDependencies(name);
  Debug::LogError(kMainDependenciesText, this);
  return deps;
}

// ---------------------------------------------------------------------------------------------
// Asynchronous opens

void BundleManager::CallBack(const Callback& callback, const std::shared_ptr<BundleRecord>& record) const {
  // Exceptions stop here, so one failing callback neither keeps the remaining waiters from being
  // called nor ends the queue coroutine that called them.
  if (!callback) return;
  try {
    callback(record);
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("BundleManager: a bundle callback failed: ") + e.what(), this);
  } catch (...) {
    Debug::LogWarning("BundleManager: a bundle callback failed", this);
  }
}

void BundleManager::LoadBundle(std::string name, Callback callback) {
  if (WithoutBundles()) {
    Debug::LogWarning(std::string(kNoBundlesText) + name, this);
    CallBack(callback, nullptr);
    return;
  }
  // From here on the resolved name is the key in loaded_, inProgress_ and the queue, so a plain
  // name and its package form share one wait and one record.
  name = ResolveBundleName(name);
  if (IsPackageForm(name)) {
    BundlePath(name);  // both throw BundleNameError before anything is registered
    PackageFolderOf(name);
  }
  // An already loaded bundle is answered before LoadBundle returns, so the caller must be ready
  // for its callback to run inside this call.
  if (auto it = loaded_.find(name); it != loaded_.end()) {
    CallBack(callback, it->second);
    return;
  }
  PendingBundleCallback waiter{name, std::move(callback)};
  // A request for this name is already on its way: the new callback joins its waiters, and a
  // single open answers them all.
  if (auto it = inProgress_.find(name); it != inProgress_.end()) {
    it->second.push_back(std::move(waiter));
    return;
  }
  // Registered before LoadAsync, so that OnRequestFinished finds the waiter however early the
  // request ends.
  inProgress_[name].push_back(std::move(waiter));
  try {
    LoadAsync(name, true);
  } catch (...) {
    // Nothing was queued: a waiter left here would wait for ever, and so would every later one.
    inProgress_.erase(name);
    throw;
  }
}

// Queues one bundle behind its missing dependencies. If A needs B and C, with B loaded and C
// absent, B is held, C is queued and then A, so the queue reads C, A. Dependencies are queued with
// withDependencies false, because the manifest's list for A already covers the transitive ones;
// the recursion goes one level deep.
void BundleManager::LoadAsync(const std::string& name, bool withDependencies) {
  // Happens when the name was queued earlier as another bundle's dependency. LoadBundle's waiter
  // stays in inProgress_ and is answered when that earlier request ends.
  if (IsQueued(name)) {
    Debug::LogWarning(std::string(kAlreadyQueuedText) + name, this);
    return;
  }
  auto call = std::make_shared<LoadCall>();
  call->name = name;
  if (withDependencies) {
    for (std::string& dep : GetDependencies(name)) {
      if (dep == name) {
        // Skipped for good: the bundle can never be its own dependency.
        Debug::LogWarning(std::string(kSelfDependencyText) + name, this);
        continue;
      }
      call->deps.push_back(std::move(dep));
    }
  }
  // A dependency whose name gives no file is refused before any hold is taken or any load queued.
  for (const std::string& dep : call->deps) BundlePath(dep);
  // Worked out before the first hold as well, so a name that throws here leaves no count raised.
  const std::string path = BundlePath(name);
  for (const std::string& dep : call->deps) {
    if (auto it = loaded_.find(dep); it != loaded_.end()) {
      // While the request waits its turn, ReleaseBundle could otherwise give this dependency back
      // and the unloading loop close it. With the hold its count is above 1, and ReleaseNamed
      // refuses it.
      it->second->Retain();  // the temporary hold
      call->holds.push_back(it->second);
    } else if (auto rel = FindReleased(dep); rel != released_.end()) {
      auto record = Revive(rel);
      record->Retain();  // the temporary hold
      call->holds.push_back(record);
    } else {
      LoadAsync(dep, false);
    }
  }
  Debug::Log(std::string(kQueueingText) + name, this);
  auto request = std::make_shared<BundleLoadRequest>();
  request->Name = name;
  request->Path = path;
  request->SkipCheck = [this, call] { return TryRevive(*call); };
  request->Loaded = [this, call](std::shared_ptr<engine::AssetBundle> bundle) { OnBundleLoaded(*call, std::move(bundle)); };
  request->Finished = [this, call](AsyncLoadTask&) {
    // Holds not yet dropped (the name was found loaded at the head of the queue) go now, before
    // the waiters are called; after a revival or an open the list is already empty.
    ReleaseHolds(*call);
    OnRequestFinished(call->name);
  };
  // Comes after the loop over the dependencies: the queue runs in order, and AttachDependencies
  // needs them in loaded_ when this bundle opens.
  Enqueue(std::move(request));
}

// The list is emptied before the counts go down, so a second call for the same load does nothing.
// Finished relies on this when TryRevive or OnBundleLoaded has already dropped the holds.
void BundleManager::ReleaseHolds(LoadCall& call) {
  auto holds = std::move(call.holds);
  call.holds.clear();
  for (auto& h : holds) h->Release();
}

// Looks only in loaded_: a dependency that failed to open, or was released in the meantime, counts
// as missing. What could be attached stays attached, so a caller that gets false has to give it
// back.
bool BundleManager::AttachDependencies(BundleRecord& record, const std::vector<std::string>& deps) {
  for (const std::string& dep : deps) {
    if (auto it = loaded_.find(dep); it != loaded_.end())
      record.AddDependency(it->second);
    else
      Debug::LogWarning(std::string(kMissingDependencyText) + record.Name + ": " + dep, this);
  }
  // With two names in deps and one of them loaded, the count is 1 and the result false. With no
  // dependencies, 0 >= 0 makes the record complete.
  return static_cast<size_t>(record.DependencyCount()) >= deps.size();
}

// The request's skip check, asked when its turn comes. A released record of that name still has
// its bundle open, so it is put back into loaded_ instead of opening the file again.
bool BundleManager::TryRevive(LoadCall& call) {
  auto it = FindReleased(call.name);
  if (it == released_.end()) return false;
  auto record = *it;
  // The holds go just before the real dependencies are attached. Nothing suspends between the two
  // steps, so no release or unloading pass can come in between.
  ReleaseHolds(call);
  if (!AttachDependencies(*record, call.deps)) {
    Debug::LogWarning(std::string(kIncompleteText) + call.name, this);
    // Gives back the dependencies that were attached, since the record stays in released_ and must
    // not keep them in use.
    record->ReleaseDependencies();
    // Still true, so the file is not opened. The name is not in loaded_, and the waiters receive
    // null through Finished.
    return true;
  }
  released_.erase(it);
  record->Retain();
  loaded_[call.name] = record;
  return true;
}

void BundleManager::OnBundleLoaded(LoadCall& call, std::shared_ptr<engine::AssetBundle> bundle) {
  // LoadBundleSync can open the same bundle while this request is still running.
  if (loaded_.count(call.name)) {
    Debug::Log(std::string(kLoadedTwiceText) + call.name, this);
    ReleaseHolds(call);
    // The record already registered serves the waiters; a second open of the file is closed
    // rather than left open for the rest of the run.
    if (bundle) bundle->Unload(true);
    return;
  }
  if (!bundle) {
    Debug::LogWarning(std::string(kOpenFailedText) + call.name, this);
    ReleaseHolds(call);
    return;
  }
  Debug::Log(std::string(kOpenedText) + call.name, this);
  auto record = std::make_shared<BundleRecord>(std::move(bundle), call.name,
                                               engine::Ref<engine::Behaviour>::FromRaw(this));
  ReleaseHolds(call);
  if (!AttachDependencies(*record, call.deps)) {
    Debug::LogWarning(std::string(kIncompleteText) + call.name, this);
    // An incomplete bundle is not registered as loaded, so its waiters get null. Its record goes
    // to the released list, where the unloading loop can close it or a later load can revive it
    // once the dependencies are there.
    record->Release();
    released_.push_back(std::move(record));
    return;
  }
  loaded_[call.name] = std::move(record);
}

void BundleManager::OnRequestFinished(const std::string& name) {
  for (auto& q : loadQueue_)
    if (q.request->Name == name && !q.ended) {
      // The request stays at the head of the queue until RunQueue pops it. The mark lets a
      // callback below ask for the same name again: IsQueued skips ended entries, and the new
      // request lines up behind this one.
      q.ended = true;
      break;
    }
  // Stays null when the open or one of the dependencies failed. Otherwise this copy keeps the
  // record alive even if one of the callbacks releases the bundle.
  std::shared_ptr<BundleRecord> record;
  if (auto it = loaded_.find(name); it != loaded_.end()) record = it->second;
  auto waiting = inProgress_.find(name);
  // The usual end for a bundle queued purely as a dependency: no caller waits under its name.
  if (waiting == inProgress_.end()) return;
  // Taken out first: a callback that asks for the same bundle again starts a fresh wait.
  std::vector<PendingBundleCallback> waiters = std::move(waiting->second);
  inProgress_.erase(waiting);
  for (const auto& w : waiters) CallBack(w.Callback, record);
}

// A queue that is not empty already has a running RunQueue, because the head is popped only after
// its work is done. Starting the coroutine just for the first entry keeps the opens one at a time.
void BundleManager::Enqueue(std::shared_ptr<BundleLoadRequest> request) {
  const bool wasEmpty = loadQueue_.empty();
  loadQueue_.push_back({std::move(request), false});
  if (wasEmpty) StartCoroutine(RunQueue());
}

engine::Coroutine BundleManager::RunQueue() {
  while (!loadQueue_.empty()) {
    std::shared_ptr<BundleLoadRequest> head = loadQueue_.front().request;
    // The bundle was loaded by other means, such as LoadBundleSync, while its request waited.
    // Nothing is opened, but Finished must still run to drop the holds and answer the waiters.
    if (loaded_.count(head->Name)) {
      if (head->Finished) {
        try {
          head->Finished(*head);
        } catch (const std::exception& e) {
          Debug::LogWarning(std::string("BundleManager: a finished function failed: ") + e.what(), this);
        }
      }
      loadQueue_.pop_front();
      continue;
    }
    co_await head->Run();
    // Popped after the run, not before: requests added by callbacks during the run then find a
    // queue that is not empty and start no second coroutine.
    loadQueue_.pop_front();
  }
}

bool BundleManager::IsLoaded(std::string_view name) const { return loaded_.find(name) != loaded_.end(); }

bool BundleManager::IsQueued(std::string_view name) const {
  return std::any_of(loadQueue_.begin(), loadQueue_.end(),
                     [&](const QueuedRequest& q) { return !q.ended && q.request->Name == name; });
}

// The iterator holds only until released_ next changes; the result is released_.end() when the
// name is absent.
std::vector<std::shared_ptr<BundleRecord>>::iterator BundleManager::FindReleased(std::string_view name) {
  return std::find_if(released_.begin(), released_.end(), [&](const auto& r) { return r->Name == name; });
}

// Moves a released record back to loaded_ and restores the count that ReleaseNamed took away. The
// pointer is copied first, because erase invalidates the iterator.
std::shared_ptr<BundleRecord> BundleManager::Revive(std::vector<std::shared_ptr<BundleRecord>>::iterator it) {
  auto record = *it;
  released_.erase(it);
  record->Retain();
  loaded_[record->Name] = record;
  return record;
}

std::shared_ptr<BundleRecord> BundleManager::FindRecord(std::string_view name) const {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  for (auto& r : released_)
    if (r->Name == name) return r;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Giving bundles back, keep list

bool BundleManager::Kept(std::string_view name) const {
  // Compared with the resolved name, so an entry has to be in the form the bundle is registered
  // under: for a bundle from a package folder that is the "@pk/..." form, not the plain name.
  return std::find(keepList_.begin(), keepList_.end(), name) != keepList_.end();
}

bool BundleManager::ReleaseBundle(std::string name, bool withDependencies) {
  // Resolved as LoadBundle resolves it, so loading and releasing one plain name match.
  return ReleaseNamed(ResolveBundleName(name), withDependencies);
}

bool BundleManager::ReleaseNamed(const std::string& name, bool withDependencies) {
  Debug::Log(std::string(kReleaseText) + name, this);
  if (Kept(name)) return false;
  auto it = loaded_.find(name);
  // A count of 1 is the loaded record's own. A bundle depending on it or a queued load holding it
  // raises the count, and the release is refused.
  if (it == loaded_.end() || it->second->RefCount != 1) return false;
  auto record = it->second;
  loaded_.erase(it);
  // Copied before Release, so the loop below works from the dependencies the record had while
  // loaded, whatever Release does to its list. One that another bundle still uses has a count
  // above 1 and stays loaded.
  auto former = record->Dependencies;
  record->Release();
  // Appended before its former dependencies: the list is in the order of release.
  released_.push_back(record);
  // Dependencies are registered under the names the manifest gives: not resolved again.
  if (withDependencies)
    for (auto& dep : former) ReleaseNamed(dep->Name, false);
  return true;
}

void BundleManager::SetKeepList(const std::vector<std::string>& names) {
  keepList_.clear();
  AddToKeepList(names);
}

void BundleManager::AddToKeepList(const std::vector<std::string>& names) {
  // Duplicates are kept. RemoveFromKeepList takes out one entry per name given, so a name added
  // twice stays protected until it has been removed twice.
  keepList_.insert(keepList_.end(), names.begin(), names.end());
}

void BundleManager::RemoveFromKeepList(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (auto it = std::find(keepList_.begin(), keepList_.end(), n); it != keepList_.end()) keepList_.erase(it);
}

void BundleManager::ClearKeepList() { keepList_.clear(); }

// ---------------------------------------------------------------------------------------------
// The unloading loop

engine::Coroutine BundleManager::AutoUnload() {
  for (;;) {
    // The busy check comes after this wait and is repeated until it says no, so a pass follows
    // directly on a negative answer.
    co_await engine::WaitForSeconds(settings::kUnloadPassInterval);
    while (busyCheck_ && busyCheck_()) co_await engine::WaitForFixedUpdate{};
    UnloadPass();
  }
}

void BundleManager::UnloadPass() {
  isUnloading_ = true;
  // Walks from the back, so erasing entry i shifts only entries already visited. With three
  // entries i takes 2, 1, 0; with none the test fails at once and the unsigned index is not used.
  // Dependencies released together with a bundle come after it in the list and are therefore
  // looked at first.
  for (size_t i = released_.size(); i-- > 0;) {
    auto record = released_[i];
    // A load of this name is pending and may revive the record through TryRevive, so its bundle
    // has to stay open.
    if (inProgress_.count(record->Name)) {
      Debug::Log(std::string(kSkipWaitedText) + record->Name, this);
      continue;
    }
    if (!record->CanUnload()) continue;
    Debug::Log(std::string(kClosingText) + record->Name, this);
    record->Unload();
    released_.erase(released_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  isUnloading_ = false;
}

// ---------------------------------------------------------------------------------------------
// Synchronous opens

std::shared_ptr<BundleRecord> BundleManager::LoadBundleSync(std::string name) {
  if (WithoutBundles()) {
    Debug::LogWarning(std::string(kNoBundlesText) + name, this);
    return nullptr;
  }
  name = ResolveBundleName(name);
  if (IsPackageForm(name)) {
    // Called for the exception alone: a malformed package name is refused before anything is
    // opened.
    BundlePath(name);
    PackageFolderOf(name);
  }
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  // The returned bundle is not needed. The lookup below yields the record, or null when the open
  // or a dependency failed.
  LoadSync(name, true);
  auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it->second;
}

// Does not look for name itself in loaded_; LoadBundleSync and the dependency loop below do that
// before calling. Dependencies are revived or opened first, then the bundle is revived from
// released_ or opened from its file.
std::shared_ptr<engine::AssetBundle> BundleManager::LoadSync(const std::string& name, bool withDependencies) {
  Debug::Log(std::string(kLoadSyncText) + name + (withDependencies ? " (with dependencies)" : ""), this);
  std::vector<std::string> deps;
  if (withDependencies)
    for (std::string& dep : GetDependencies(name)) {
      if (dep == name) {
        Debug::LogWarning(std::string(kSelfDependencyText) + name, this);
        continue;
      }
      deps.push_back(std::move(dep));
    }
  // A dependency that fails to open is not reported here. It is simply absent from loaded_, and
  // AttachDependencies then returns false for the bundle that needs it.
  for (const std::string& dep : deps) {
    if (loaded_.count(dep)) continue;
    if (auto rel = FindReleased(dep); rel != released_.end())
      Revive(rel);
    else
      LoadSync(dep, false);
  }
  if (auto it = FindReleased(name); it != released_.end()) {
    auto record = *it;
    if (!AttachDependencies(*record, deps)) {
      // The record remains released, so the dependencies it did get are given back and can be
      // released in their turn.
      record->ReleaseDependencies();
      return nullptr;
    }
    Revive(FindReleased(name));
    return record->Bundle;
  }
  Debug::Log(std::string(kOpeningSyncText) + name, this);
  // Synchronous opens read only from the package root, whatever the name's form.
  auto bundle = engine::AssetBundle::LoadFromFile(Join(core::GameUtility::PackageRoot(), name));
  if (!bundle) {
    Debug::LogError(std::string(kSyncFailedText) + name, this);
    return nullptr;
  }
  Debug::Log(std::string(kOpenedText) + name, this);
  // The pointer is copied into the record, not moved, because it is also the return value.
  auto record = std::make_shared<BundleRecord>(bundle, name, engine::Ref<engine::Behaviour>::FromRaw(this));
  if (!AttachDependencies(*record, deps)) {
    record->Release();
    released_.push_back(std::move(record));
    Debug::LogError(std::string(kSyncFailedText) + name, this);
    return nullptr;
  }
  loaded_[name] = std::move(record);
  return bundle;
}

// ---------------------------------------------------------------------------------------------
// Closing everything, closing one package

void BundleManager::CloseAll() {
  // Closes loaded and released bundles whatever their counts and whatever the keep list says. The
  // queue and the waiters are left as they are; the two warnings report that there are some.
  Debug::Log(kResetText, this);
  if (!loadQueue_.empty()) Debug::LogWarning(kQueueBusyText, this);
  if (!inProgress_.empty()) Debug::LogWarning(kWaitersBusyText, this);
  for (auto& [name, record] : loaded_) record->Unload();
  loaded_.clear();
  keepList_.clear();
  for (auto& record : released_) record->Unload();
  released_.clear();
}

void BundleManager::Reset() {
  CloseAll();
  LoadManifests();
}

void BundleManager::ResetAsync() {
  CloseAll();
  // Until the new manifest arrives, GetDependencies goes on answering from the old one. The
  // package folders' manifests are not read again on this path.
  ReloadManifestAsync();
}

void BundleManager::ReloadManifestAsync() {
  if (WithoutBundles()) return;
  // A steady clock, so a change of the system time during the load does not distort the logged
  // duration.
  const auto started = std::chrono::steady_clock::now();
  // Run directly instead of through Enqueue: the manifest bundle does not wait behind queued
  // loads, and it does not appear in IsQueued or loaded_. The manifest is taken over in Loaded, so
  // SkipCheck and Finished stay unset.
  auto request = std::make_shared<BundleLoadRequest>();
  request->Name = manifestBundleName_;
  request->Path = Join(core::GameUtility::PackageRoot(), manifestBundleName_);
  request->Loaded = [this, started](std::shared_ptr<engine::AssetBundle> bundle) {
    if (!bundle) return;  // the request logged its error line; the manifest keeps its value
    auto record = std::make_shared<BundleRecord>(bundle, manifestBundleName_,
                                                 engine::Ref<engine::Behaviour>::FromRaw(this));
    Debug::Log(std::string(kOpenedText) + manifestBundleName_, this);
    // The inner function captures record, which keeps the bundle's record alive until the assets
    // have arrived.
    record->LoadAssetsAsync<engine::Object>(
        {std::string(settings::kManifestAssetName)},
        [this, record, started](const std::vector<std::shared_ptr<engine::Object>>& assets) {
          // The cast gives null for an asset of another type, so both that case and an empty
          // result leave no main manifest, and names that rely on it then report no dependencies.
          manifest_ = assets.empty() ? nullptr : std::dynamic_pointer_cast<engine::AssetBundleManifest>(assets.front());
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
          Debug::Log(std::string(kManifestReloadedText) + std::to_string(ms.count()), this);
          // False leaves the loaded manifest object usable after its bundle is closed, as in
          // ReadManifest.
          record->Bundle->Unload(false);
        });
  };
  StartCoroutine(request->Run());
}

// Closes the package's bundles regardless of counts and the keep list, unlike ReleaseBundle. For
// folder "pkg_x" the text searched for is "@pk/pkg_x/", and both loaded and released records are
// matched against it.
void BundleManager::UnloadPackage(const std::string& folder) {
  Debug::Log(std::string(kUnloadPackageText) + folder, this);
  // The whole folder segment: closing pkg_x leaves the bundles of pkg_xy alone.
  const std::string match =
      folder.empty() ? std::string(settings::kPackageMarker) : Format(settings::kPackageNameFormat, {folder}) + "/";
  if (!loadQueue_.empty()) Debug::LogWarning(kQueueBusyText, this);
  if (!inProgress_.empty()) Debug::LogWarning(kWaitersBusyText, this);
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    if (it->first.find(match) == std::string::npos) {
      ++it;
      continue;
    }
    it->second->Unload();
    // Done before the erase below, which destroys the key that it->first refers to.
    if (auto k = std::find(keepList_.begin(), keepList_.end(), it->first); k != keepList_.end()) keepList_.erase(k);
    it = loaded_.erase(it);
  }
  // Backwards for the same reason as in UnloadPass: an erase must not shift entries still to be
  // visited.
  for (size_t i = released_.size(); i-- > 0;)
    if (released_[i]->Name.find(match) != std::string::npos) {
      released_[i]->Unload();
      released_.erase(released_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  // Reads the main and package manifests afresh, so folderManifests_ matches what the package
  // folders hold on disk now.
  LoadManifests();
}

}  // namespace content
