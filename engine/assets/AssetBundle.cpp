/*
 * Opens zip files, or zip bytes in memory, as bundles and makes assets from their entries on
 * demand. The file and memory loaders meet in one step that reads the index entry into a map from
 * asset name to type and zip path. File bundles also go into a process-wide, mutex-guarded list of
 * weak pointers, which is how a second load of the same file is refused. The asynchronous variants
 * open on a worker thread and finish in a frame poller. A loaded asset stays cached until a sweep,
 * an unload, or a later load that finds it destroyed.
 */
#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ZipOpenLock.h"

namespace engine {

namespace {
std::mutex g_loadedMutex;
// Callers hold g_loadedMutex. The pointers are weak so that being listed does not keep a bundle
// alive; expired ones are skipped or erased.
std::vector<std::weak_ptr<AssetBundle>>& Loaded() {
  static std::vector<std::weak_ptr<AssetBundle>> loaded;
  return loaded;
}

// The result is a bundle's identity in the duplicate checks, so a symlink and its target count as
// one file. If neither call can resolve the path, it comes back as given.
std::string CanonicalPath(const std::string& path) {
  // An existing file: realpath gives what weakly_canonical would, with one walk instead of two.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string out(real);
    std::free(real);
    return out;
  }
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold for
           // non-ASCII bytes, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads one whole entry into `out`. False means the entry is absent, states no size, states more
// than 2 GiB, or yields fewer bytes than stated; `out` may then hold a partial text.
bool ReadEntry(zip_t* zip, const std::string& name, std::string& out) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > (1ull << 31)) return false;
  zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
  if (!f) return false;
  // The size the headers state is not trusted with an allocation: the text grows only with the
  // bytes that really arrive, and an entry that gives fewer is refused.
  constexpr zip_uint64_t kChunk = 64 * 1024;
  out.clear();
  while (out.size() < st.size) {
    const size_t at = out.size();
    // An entry of 150000 bytes is asked for as 65536, 65536 and 18928.
    const size_t want = static_cast<size_t>(std::min<zip_uint64_t>(kChunk, st.size - at));
    out.resize(at + want);
    const zip_int64_t got = zip_fread(f, out.data() + at, want);
    // Cuts the text back to what arrived; a read error (-1) counts as 0 bytes, and the loop then
    // ends with a size mismatch.
    out.resize(at + static_cast<size_t>(std::max<zip_int64_t>(got, 0)));
    if (got <= 0) break;
  }
  zip_fclose(f);
  return out.size() == st.size;
}
}  // namespace

// Owns the zip handle. The destructor body runs before the members are destroyed, so `bytes`
// outlives the handle that reads from it.
struct AssetBundle::Archive {
  std::string bytes;  // the data of a bundle held in memory; libzip reads it in place
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

// The base class is initialised first, so its name is taken from `path` before path_ moves it
// away.
AssetBundle::AssetBundle(std::string path, std::unique_ptr<Archive> archive,
                         std::map<std::string, Entry, std::less<>> index)
    : Object(std::filesystem::path(path).filename().string()),
      path_(std::move(path)),
      archive_(std::move(archive)),
      index_(std::move(index)) {}

// Defined here because the unique_ptr needs the complete Archive type to delete it, and the header
// only declares that type.
AssetBundle::~AssetBundle() = default;

// Reports failure through `error` and logs nothing, which lets the asynchronous loader run it on a
// worker and log later from its poller.
std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path, std::string& error) {
  int code = 0;
  auto archive = std::make_unique<Archive>();
  std::lock_guard lock(ZipOpenMutex());  // see ZipOpenLock.h
  archive->zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive->zip) {
    error = "Unable to open archive file: " + path;
    return nullptr;
  }
  return ReadIndex(path, std::move(archive), error);
}

std::shared_ptr<AssetBundle> AssetBundle::OpenMemory(std::string bytes, const std::string& label, std::string& error) {
  auto archive = std::make_unique<Archive>();
  // Moved to its final place before libzip gets the address: the Archive stays where it is on the
  // heap while its unique_ptr is passed along.
  archive->bytes = std::move(bytes);
  std::lock_guard lock(ZipOpenMutex());  // see ZipOpenLock.h
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to free the buffer, which belongs to the Archive.
  zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &zerr);
  if (source) {
    archive->zip = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    // On success the zip handle takes over the source; on failure it still belongs to the caller.
    if (!archive->zip) zip_source_free(source);
  }
  zip_error_fini(&zerr);
  if (!archive->zip) {
    error = "Unable to read the AssetBundle data: " + label;
    return nullptr;
  }
  return ReadIndex(label, std::move(archive), error);
}

// Takes over the archive, so a failure here also closes it. An index without usable lines gives an
// empty bundle, not an error.
std::shared_ptr<AssetBundle> AssetBundle::ReadIndex(std::string path, std::unique_ptr<Archive> archive,
                                                    std::string& error) {
  std::string indexText;
  if (!ReadEntry(archive->zip, std::string(kIndexEntry), indexText)) {
    error = "Failed to read data for the AssetBundle '" + path + "'";
    return nullptr;
  }
  std::map<std::string, Entry, std::less<>> index;
  std::istringstream lines(indexText);
  std::string line;
  while (std::getline(lines, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    // Lines with fewer than two tabs are skipped. In "hero\tSprite\timg/1" the tabs are at 4 and
    // 11, so the type is the 6 characters from 5 and the rest is the entry path. A repeated name
    // keeps its last line.
    if (b == std::string::npos) continue;
    index[line.substr(0, a)] = Entry{line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<AssetBundle>(new AssetBundle(path, std::move(archive), std::move(index)));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  std::string canonical = CanonicalPath(path);
  {
    // Held for this block only: the mutex is not recursive and is locked again below to register
    // the bundle.
    std::lock_guard lock(g_loadedMutex);
    for (auto& w : Loaded())
      if (auto b = w.lock(); b && !b->unloaded_ && b->path_ == canonical) {
        Debug::LogError("The AssetBundle '" + path + "' can't be loaded because another AssetBundle with the same files is already loaded.");
        return nullptr;
      }
  }
  std::string error;
  auto bundle = Open(canonical, error);
  if (!bundle) {
    Debug::LogError(error);
    return nullptr;
  }
  std::lock_guard lock(g_loadedMutex);
  std::erase_if(Loaded(), [](const auto& w) { return w.expired(); });
  Loaded().push_back(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle::CreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<CreateRequest>();
  auto canonical = CanonicalPath(path);
  // The zip index is read on a worker; registering and logging happen on the main thread.
  auto work = std::make_shared<std::future<std::pair<std::shared_ptr<AssetBundle>, std::string>>>(
      std::async(std::launch::async, [canonical] {
        std::string error;
        auto b = Open(canonical, error);
        return std::make_pair(b, error);
      }));
  Player::Instance().AddFramePoller([request, work, path] {
    // A zero wait only asks whether the worker is done, so the frame does not block.
    if (work->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    auto result = work->get();
    std::shared_ptr<AssetBundle> bundle = result.first;
    std::string error = result.second;
    if (bundle) {
      std::lock_guard lock(g_loadedMutex);
      // The duplicate check comes after the read here and under the same lock as the registration,
      // so no other bundle can be listed between the two.
      bool duplicate = std::any_of(Loaded().begin(), Loaded().end(), [&](const auto& w) {
        auto b = w.lock();
        return b && !b->unloaded_ && b->path_ == bundle->path_;
      });
      if (duplicate) {
        error = "The AssetBundle '" + path + "' can't be loaded because another AssetBundle with the same files is already loaded.";
        bundle = nullptr;
      } else {
        Loaded().push_back(bundle);
      }
    }
    if (!bundle) Debug::LogError(error);
    // Set before Complete(), so the result is in place once the request is done. A failed load
    // completes too, with a null bundle.
    request->assetBundle = bundle;
    request->Complete();
    return true;
  });
  return request;
}

// Bundles from memory are not entered in Loaded(), so the same bytes or label can be loaded more
// than once.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string label) {
  std::string error;
  auto bundle = OpenMemory(std::move(bytes), label, error);
  if (!bundle) Debug::LogError(error);
  return bundle;
}

std::shared_ptr<AssetBundle::CreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes, std::string label) {
  auto request = std::make_shared<CreateRequest>();
  auto work = std::make_shared<std::future<std::pair<std::shared_ptr<AssetBundle>, std::string>>>(
      std::async(std::launch::async, [data = std::move(bytes), label]() mutable {
        std::string error;
        auto b = OpenMemory(std::move(data), label, error);
        return std::make_pair(b, error);
      }));
  Player::Instance().AddFramePoller([request, work] {
    if (work->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    auto result = work->get();
    if (!result.first) Debug::LogError(result.second);
    request->assetBundle = result.first;
    request->Complete();
    return true;
  });
  return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::lock_guard lock(g_loadedMutex);
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (auto& w : Loaded())
    if (auto b = w.lock(); b && !b->unloaded_) out.push_back(b);
  return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (auto& [name, entry] : index_) names.push_back(name);
  return names;
}

// Each pass runs only if the one before found nothing, so an exact name wins. "HERO" finds
// "ui/Hero.png" in the last pass, by its stem; "ui/hero" does not, since a stem has no folder.
// Among several matches the first in name order is taken. The pointer stays valid because index_
// does not change after construction.
const std::pair<const std::string, AssetBundle::Entry>* AssetBundle::FindEntry(std::string_view name) const {
  if (auto it = index_.find(name); it != index_.end()) return &*it;
  for (auto& kv : index_)
    if (EqualsIgnoreCase(kv.first, name)) return &kv;
  for (auto& kv : index_)
    if (EqualsIgnoreCase(std::filesystem::path(kv.first).stem().string(), name)) return &kv;
  return nullptr;
}

bool AssetBundle::Contains(std::string_view name) const { return !unloaded_ && FindEntry(name) != nullptr; }

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name) {
  if (unloaded_ || !archive_) return nullptr;
  const auto* entry = FindEntry(name);
  if (!entry) return nullptr;
  if (auto it = cache_.find(entry->first); it != cache_.end()) {
    // Someone may have destroyed the asset while it was cached; it is then dropped and read
    // afresh.
    if (!it->second->IsDestroyed()) return it->second;
    cache_.erase(it);
  }
  std::string bytes;
  if (!ReadEntry(archive_->zip, entry->second.zipPath, bytes)) return nullptr;
  auto asset = MakeTypedAsset(entry->second.type, entry->first, std::move(bytes));
  if (!asset) return nullptr;
  asset->SetName(std::filesystem::path(entry->first).stem().string());
  std::erase_if(loaded_, [](const auto& w) { return w.expired(); });
  loaded_.push_back(asset);
  // Keyed by the entry's own name, not the requested one, so different spellings of a name share
  // one object.
  cache_[entry->first] = asset;
  return asset;
}

std::shared_ptr<AssetBundle::AssetRequest> AssetBundle::LoadAssetAsync(std::string_view name) {
  auto request = std::make_shared<AssetRequest>();
  // Keeps the bundle alive until the poller has run. If it is unloaded before then, the request
  // completes with a null asset.
  auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
  std::string wanted(name);
  // Zip reads share the archive handle, so the asset is read on the main thread a frame later.
  Player::Instance().AddFramePoller([request, self, wanted] {
    request->asset = self->LoadAsset(wanted);
    request->Complete();
    return true;
  });
  return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  // Set before any asset is destroyed, so a load attempted meanwhile returns null and cannot add
  // to the list being walked.
  unloaded_ = true;
  archive_.reset();
  // Must come before cache_.clear(): an asset held only by the cache would otherwise have expired,
  // and lock() would miss it.
  if (unloadAllLoadedObjects)
    for (auto& w : loaded_)
      if (auto a = w.lock()) Object::DestroyImmediate(a.get());
  loaded_.clear();
  cache_.clear();  // without destroying: holders keep what they have
}

size_t AssetBundle::UnloadUnusedAssets() {
  size_t freed = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    const auto& asset = it->second;
    // A count of 1 is the cache's own reference, so no shared owner is left outside it.
    if (asset.use_count() == 1 && !(asset->hideFlags & HideFlags::DontUnloadUnusedAsset)) {
      Object::DestroyImmediate(asset.get());
      it = cache_.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

// Unload does nothing the second time, so assets spared by an earlier Unload(false) are not
// destroyed here either.
void AssetBundle::DestroyNow() {
  Unload(true);
  MarkDestroyed();
}

}  // namespace engine
