/*
 * Turns resource paths and web addresses into sprites and textures. A path load picks its source
 * by build mode and, for bundles, maps the path to a bundle and an asset name before asking the
 * bundle manager. A web picture is read from the cache folder if its file exists; otherwise it
 * joins or starts a queued download, which one dispatcher routine feeds into a limited number of
 * slots. The queue, the request map and the running count change together and on one thread.
 * Sprites made here are held in a keep-alive map until they or their textures are destroyed.
 */
#include "content/bundles/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "content/bundles/BundleManager.h"
#include "content/bundles/BundleNameText.h"
#include "content/bundles/BundleRecord.h"
#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/files/LocalFileUrl.h"
#include "core/log/CompositeFormat.h"
#include "core/log/GameLog.h"
#include "core/script/CoroutineHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/web/WebRequest.h"

namespace content {

using core::GameUtility;
using engine::Debug;
namespace fs = std::filesystem;

namespace {
// Built on first call and shared by InstancePtr and ResetInstance, so both work on the same
// pointer.
std::shared_ptr<ContentLoader>& InstanceSlot() {
  static std::shared_ptr<ContentLoader> instance;
  return instance;
}
}  // namespace

// ---------------------------------------------------------------- construction and settings

ContentLoader::ContentLoader()
    : cacheFolder_(GameUtility::DataRoot() + std::string(core::settings::kImageFolderSuffix)) {
  GameUtility::EnsureDirectory(cacheFolder_);
}

// The constructor is private, which rules out make_shared. The object must be owned by a
// shared_ptr from the start, because shared_from_this in RequestDownload throws without one.
std::shared_ptr<ContentLoader> ContentLoader::Create() { return std::shared_ptr<ContentLoader>(new ContentLoader()); }

std::shared_ptr<ContentLoader> ContentLoader::InstancePtr() {
  auto& slot = InstanceSlot();
  if (!slot) slot = Create();
  return slot;
}

ContentLoader& ContentLoader::Instance() { return *InstancePtr(); }

// Drops only this reference. Download routines hold their own pointer, so an old loader lives on
// until they end and still writes to its old cache folder.
void ContentLoader::ResetInstance() { InstanceSlot().reset(); }

void ContentLoader::SetMaxConcurrent(int32_t count) {
  // With a limit of 0 the dispatcher would wait for ever for a slot. Lowering the limit stops no
  // running transfer; new ones wait until the count has fallen below it.
  if (count < 1) throw ContentLoaderSettingError(std::string(settings::kImageSettingTooSmall) + std::to_string(count));
  maxConcurrent_ = count;
}

void ContentLoader::SetTimeout(int32_t seconds) {
  if (seconds < 1) throw ContentLoaderSettingError(std::string(settings::kImageSettingTooSmall) + std::to_string(seconds));
  timeoutSeconds_ = seconds;
}

// The two parts are joined as they are, with no separator added and no extension. SaveCachedImage
// has to build the same path, or a stored picture would never be found again.
std::string ContentLoader::CacheFile(std::string_view url) const { return cacheFolder_ + GameUtility::StringMd5(url); }

void ContentLoader::KeepAlive(const std::shared_ptr<engine::Object>& asset) {
  // A sprite goes with its texture (a bundle that closes destroys the textures it gave).
  std::erase_if(kept_, [](const auto& entry) {
    // Dead entries are swept only when something new is kept, so KeptCount may include destroyed
    // objects until the next call.
    if (entry.second->IsDestroyed()) return true;
    auto* sprite = dynamic_cast<const engine::Sprite*>(entry.second.get());
    return sprite && (!sprite->texture() || sprite->texture()->IsDestroyed());
  });
  // The key is the object's address, so keeping the same object twice leaves one entry.
  if (asset && !asset->IsDestroyed()) kept_.emplace(asset.get(), asset);
}

// ---------------------------------------------------------------- web images

std::shared_ptr<engine::Sprite> ContentLoader::WholeSprite(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!texture) return nullptr;
  // The rectangle is in pixels and covers everything: a 256 x 128 texture gives 0, 0, 256, 128,
  // with the pivot at 128, 64.
  engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::Sprite::Create(texture, rect, engine::Vector2{0.5f, 0.5f});
}

void ContentLoader::SetImage(engine::Image& image, const std::shared_ptr<engine::Texture2D>& texture) {
  image.sprite = WholeSprite(texture);
}

void ContentLoader::LoadImage(engine::Ref<engine::Image> image, std::string url) {
  // Only the weak reference is captured, so a pending download does not keep the image alive.
  RequestDownloadOrRead(std::move(url), [image](const std::shared_ptr<engine::Texture2D>& texture) {
    if (auto shown = image.lock()) SetImage(*shown, texture);
  });
}

void ContentLoader::LoadImage(std::string url, ImageCallback callback) {
  // The loader is captured weakly as well. If it is gone when the picture arrives, the callback
  // still runs, but the sprite then lives only as long as the callback's side holds it.
  std::weak_ptr<ContentLoader> weak = weak_from_this();
  RequestDownloadOrRead(url, [weak, url, callback = std::move(callback)](const std::shared_ptr<engine::Texture2D>& texture) {
    auto sprite = WholeSprite(texture);
    if (auto self = weak.lock()) self->KeepAlive(sprite);  // nobody else holds the new sprite
    if (callback) callback(url, sprite);
  });
}

// The file test alone picks the route. Cached reads bypass the queue: they take no slot, and two
// requests for one cached URL read the file twice.
void ContentLoader::RequestDownloadOrRead(std::string url, ImageRequest::Callback callback) {
  std::string file = CacheFile(url);
  if (GameUtility::FileExists(file)) {
    // The URL is copied into the routine, not moved, because StartOnHost still needs it for its
    // error line.
    StartOnHost(LoadCachedImage(std::move(file), url, std::move(callback)), url);
    return;
  }
  RequestDownload(std::move(url), std::move(callback));
}

void ContentLoader::RequestDownload(std::string url, ImageRequest::Callback callback) {
  // One transfer serves all callers of a URL, whether it is still queued or already running.
  if (auto it = requests_.find(url); it != requests_.end()) {
    it->second->AddCallback(std::move(callback));
    return;
  }
  // Tested before anything is registered, so that a missing host leaves no entry behind for later
  // calls to join.
  if (!core::CoroutineHost::Instance()) {
    Debug::LogError(std::string(settings::kImageNoCoroutineHost) + url);
    return;
  }
  auto request = std::make_shared<ImageRequest>(url);
  request->AddCallback(std::move(callback));
  requests_.emplace(url, request);
  // Read before the push: only a request that finds the queue empty starts RunDownloads, and the
  // others count on its loop to reach them.
  bool wasEmpty = queue_.empty();
  queue_.push_back(request);
  if (wasEmpty && !StartOnHost(RunDownloads(shared_from_this()), url)) {
    // Both entries are undone. A request left in the map would swallow every later call for this
    // URL, and one left in the queue would make it look as if a dispatcher were at work.
    std::erase(queue_, request);
    requests_.erase(url);
  }
}

bool ContentLoader::StartOnHost(engine::Coroutine routine, std::string_view url) {
  auto host = core::CoroutineHost::Instance();
  if (!host || !host->StartCoroutine(std::move(routine))) {
    Debug::LogError(std::string(settings::kImageNoCoroutineHost) + std::string(url));
    return false;
  }
  return true;
}

engine::Coroutine ContentLoader::RunDownloads(std::shared_ptr<ContentLoader> self) {
  while (!self->queue_.empty()) {
    // Full slots are polled, not signalled. With a limit of 8 and 10 requests, eight start on
    // successive frames; if none has ended by then, the ninth is tried again once a second.
    // Nothing suspends between this test and the increment below, so the limit holds even if two
    // dispatchers overlap.
    if (self->running_ >= self->maxConcurrent_) {
      co_await engine::WaitForSeconds(kSlotRecheckSeconds);
      continue;
    }
    std::shared_ptr<ImageRequest> request = self->queue_.front();
    self->queue_.pop_front();
    // The slot is taken before the start, so that EndDownload has one to give back when the start
    // fails.
    ++self->running_;
    if (!self->StartOnHost(DownloadImage(self, request), request->Url())) self->EndDownload(request->Url());
    // Spreads the starts out to one per frame.
    co_await engine::NextFrame{};
  }
}

engine::Coroutine ContentLoader::DownloadImage(std::shared_ptr<ContentLoader> self, std::shared_ptr<ImageRequest> request) {
  // Frees the slot and the URL however the download ends, even when the host stops the routine.
  struct EndOfDownload {
    // Holding the loader and a copy of the URL keeps the clean-up independent of the request's
    // lifetime.
    std::shared_ptr<ContentLoader> loader;
    std::string url;
    ~EndOfDownload() { loader->EndDownload(url); }
  } end{self, request->Url()};

  auto web = engine::WebRequest::Get(request->Url());
  web->SetTimeoutSeconds(self->timeoutSeconds_);
  web->RestrictToHttp();  // a web image is never a local file
  web->LimitReplySize();
  co_await engine::WaitFor(web->SendWebRequest());
  // An empty body counts as a failure even without a transport error. On this path no callback
  // runs; the guard above frees the URL, so a later request tries again.
  if (!web->error().empty() || web->downloadedBytes().empty()) {
    std::string reason = web->error().empty() ? "empty body" : web->error();
    Debug::LogWarning(std::string(settings::kImageDownloadFailed) + request->Url() + " (" + reason + ")");
    co_return;
  }
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  // A reply that is not a picture is never cached: the URL stays free for a later download.
  if (!texture->LoadImage(web->downloadedBytes())) {
    Debug::LogWarning(std::string(settings::kImageNotAnImage) + request->Url());
    co_return;
  }
  // Stored before the callbacks run, so a callback that asks for the same URL finds the file once
  // the write has succeeded. Re-encoding means a JPEG reply is cached as PNG too.
  self->SaveCachedImage(GameUtility::StringMd5(request->Url()), texture->EncodeToPNG());
  request->InvokeCallbacks(texture);
}

void ContentLoader::EndDownload(const std::string& url) {
  // The clamp keeps a surplus call from making the count negative, which would let extra downloads
  // through.
  running_ = std::max(0, running_ - 1);
  // Erasing may drop the map's hold on the request; both callers keep the URL alive themselves,
  // one through its own request pointer and one through its copy.
  requests_.erase(url);
}

engine::Coroutine ContentLoader::LoadCachedImage(std::string path, std::string url, ImageRequest::Callback callback) {
  // The arguments are taken by value because the routine outlives the call that made it.
  // RestrictToHttp is left out here, as the address is a local file.
  auto web = engine::WebRequest::Get(core::LocalFileUrl(path));
  co_await engine::WaitFor(web->SendWebRequest());
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  // Only a reply that decodes is ever cached, so a cached file that decodes is a real picture,
  // whatever its size (an 8 x 8 one included).
  bool usable = web->error().empty() && !web->downloadedBytes().empty() && texture->LoadImage(web->downloadedBytes());
  if (!usable) {
    Debug::LogWarning(std::string(settings::kImageCachedUnusable) + path + " (" + url + ")");
    co_return;
  }
  // A request that never enters the map, used only to deliver the picture the same way a download
  // does.
  ImageRequest single(std::move(url));
  single.AddCallback(std::move(callback));
  single.InvokeCallbacks(texture);
}

void ContentLoader::SaveCachedImage(std::string_view name, std::string_view bytes) const {
  std::string path = cacheFolder_ + std::string(name);
  try {
    // Checked again on each write, since the folder may have been removed after the constructor
    // made it.
    GameUtility::EnsureDirectory(cacheFolder_);
    engine::WriteFileAtomically(path, bytes);
  } catch (const std::exception& e) {
    // The failure ends here, so the download that called this still hands its picture to the
    // waiting callers.
    core::GameLog::Instance()->Error(std::string(settings::kImageCacheWriteFailed) + path + ": " + e.what());
  }
}

}  // namespace content

namespace content {

// ---------------------------------------------------------------- path loads

namespace {

// The asset as the type asked for. A picture stored as a texture is also its own whole sprite,
// the way the engine imports a single-sprite texture; the loader keeps such a new sprite. A
// picture stored as a sprite (as the packer stores every picture) gives its texture.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<engine::Object>& asset, const std::weak_ptr<ContentLoader>& keeper) {
  if constexpr (std::is_same_v<T, engine::Sprite>) {
    if (auto texture = std::dynamic_pointer_cast<engine::Texture2D>(asset)) {
      auto sprite = ContentLoader::WholeSprite(texture);
      if (auto loader = keeper.lock()) loader->KeepAlive(sprite);
      return sprite;
    }
  }
  if constexpr (std::is_same_v<T, engine::Texture2D>) {
    if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) return sprite->texture();
  }
  // Reached when no conversion applied; a missing asset or one of another type gives null.
  return std::dynamic_pointer_cast<T>(asset);
}

// The engine's resources make a new object on every load, held by nobody: the loader keeps it.
template <class T>
std::shared_ptr<T> FromResources(std::string_view path, const std::weak_ptr<ContentLoader>& keeper) {
  // For a sprite made from a texture, As has already kept it, and the second KeepAlive finds the
  // entry and changes nothing.
  auto asset = As<T>(engine::Resources::Load(path), keeper);
  if (auto loader = keeper.lock()) loader->KeepAlive(asset);
  return asset;
}

// Sprites load untyped so that a texture entry can serve as its sprite.
template <class T>
using LoadedAs = std::conditional_t<std::is_same_v<T, engine::Sprite>, engine::Object, T>;

engine::Ref<BundleManager> Manager(std::string_view path) {
  auto manager = BundleManager::Instance();
  if (!manager) Debug::LogError(std::string(settings::kContentNoBundleManager) + std::string(path));
  return manager;
}

template <class T>
std::shared_ptr<T> LoadSync(std::string_view path, const std::weak_ptr<ContentLoader>& keeper) {
  // The order of the tests matters: the editor gets null even in resources mode, and resources
  // mode uses the path unmapped, so a path without a folder is accepted there.
  if (core::BuildFlags::IsEditor()) return nullptr;
  if (core::BuildFlags::ResourcesMode) return FromResources<T>(path, keeper);
  auto location = ContentLoader::MapPath(path);
  if (!location) {
    Debug::LogWarning(std::string(settings::kContentPathWithoutFolder) + std::string(path));
    return nullptr;
  }
  auto manager = Manager(path);
  if (!manager) return nullptr;
  auto record = manager->LoadBundleSync(location->bundle);
  if (!record || !record->Bundle) return nullptr;
  // The asset is fetched untyped and converted afterwards, which lets a texture entry answer a
  // sprite request and the reverse.
  return As<T>(record->Bundle->LoadAsset(location->asset), keeper);
}

template <class T>
void LoadAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> callback,
               const std::weak_ptr<ContentLoader>& keeper) {
  // Captures by reference, so it may be used only before this function returns. The early exits
  // run the callback inside the call, so callers must be ready for it before LoadAsync comes back.
  auto deliver = [&callback](std::shared_ptr<T> asset) {
    if (callback) callback(std::move(asset));
  };
  if (core::BuildFlags::IsEditor()) return deliver(nullptr);
  if (core::BuildFlags::ResourcesMode) return deliver(FromResources<T>(path, keeper));
  auto location = ContentLoader::MapPath(path);
  if (!location) {
    Debug::LogWarning(std::string(settings::kContentPathWithoutFolder) + AsciiLower(path));
    return deliver(nullptr);
  }
  auto manager = Manager(path);
  if (!manager) return deliver(nullptr);
  // This lambda may run after the function has returned, so it copies the callback and the asset
  // name and holds the loader only weakly.
  manager->LoadBundle(location->bundle, [asset = location->asset, callback, keeper](std::shared_ptr<BundleRecord> record) {
    if (!record) {
      if (callback) callback(nullptr);
      return;
    }
    using L = LoadedAs<T>;
    // A batch of one name: an empty result means the asset was not found, and the callback gets
    // null.
    record->LoadAssetsAsync<L>({asset}, [callback, keeper](const std::vector<std::shared_ptr<L>>& assets) {
      if (callback) callback(assets.empty() ? nullptr : As<T>(assets.front(), keeper));
    });
  });
}
}  // namespace

std::optional<ContentAssetLocation> ContentLoader::MapPath(std::string_view path) {
  using settings::kBundleSuffix;
  using settings::kContentPrefix;
  using settings::kPathSeparator;
  std::string lower = AsciiLower(path);
  size_t at = lower.rfind(kPathSeparator);
  // A separator in first place would leave an empty folder, so it is refused like a path with
  // none.
  if (at == std::string::npos || at == 0) return std::nullopt;
  std::string folder = lower.substr(0, at);
  std::string asset = lower.substr(at + kPathSeparator.size());
  // Done before the separators are replaced, while the folder still reads as it does in the path.
  // The return line puts one prefix back, so a folder written with a single prefix in front and
  // the same folder without it name the same bundle.
  if (folder.starts_with(kContentPrefix)) folder = ReplaceAll(std::move(folder), kContentPrefix, "");
  folder = ReplaceAll(std::move(folder), kPathSeparator, settings::kPathSeparatorReplacement);
  return ContentAssetLocation{std::string(kContentPrefix) + folder + std::string(kBundleSuffix), std::move(asset)};
}

// A path with an extension loses its last 4 characters, meant as a dot and three letters: so
// "icon.png" is "icon" and "icon.jpeg" is "icon." (the asset name keeps the dot).
std::string_view ContentLoader::WithoutExtension(std::string_view path) {
  size_t segment = path.rfind('/');
  segment = segment == std::string_view::npos ? 0 : segment + 1;
  size_t dot = path.rfind('.');
  // The dot must lie in the last segment and have something after it: "icons.v2/gem" and "gem."
  // both come back unchanged.
  bool hasExtension = dot != std::string_view::npos && dot >= segment && dot + 1 < path.size();
  if (!hasExtension) return path;
  // The limit keeps the subtraction from wrapping on short paths: "a.b" has 3 characters and
  // becomes empty. The result is a view into the caller's text and must not outlive it.
  return path.substr(0, path.size() - std::min<size_t>(4, path.size()));
}

std::shared_ptr<engine::Sprite> ContentLoader::LoadAsset(std::string_view path) {
  return LoadSync<engine::Sprite>(WithoutExtension(path), weak_from_this());
}

void ContentLoader::LoadAssetAsync(std::string path, SpriteCallback callback) {
  // The path is used as given: of the path loads, only LoadAsset takes an extension off.
  LoadAsync<engine::Sprite>(path, std::move(callback), weak_from_this());
}

std::shared_ptr<engine::Texture2D> ContentLoader::LoadTexture(std::string_view path) {
  return LoadSync<engine::Texture2D>(path, weak_from_this());
}

void ContentLoader::LoadTextureAsync(std::string path, TextureCallback callback) {
  LoadAsync<engine::Texture2D>(path, std::move(callback), weak_from_this());
}

// ---------------------------------------------------------------- editor

std::string ContentLoader::FindEditorFile(std::string_view name) {
  using settings::kEditorAssetRoot;
  const std::string dataPath = engine::Application::dataPath();
  auto existing = [](const std::string& candidate) { return GameUtility::FileExists(candidate); };
  for (std::string_view extension : settings::kEditorImageExtensions) {
    core::FormatArg args[] = {dataPath, name, extension};
    // Existence is tested with the real data path, but the answer is formatted again with the
    // asset root in its place. The order of the extensions decides which file wins when several
    // share a name.
    if (existing(core::CompositeFormat(settings::kEditorImageFormat, args))) {
      core::FormatArg root[] = {kEditorAssetRoot, name, extension};
      return core::CompositeFormat(settings::kEditorImageFormat, root);
    }
  }
  // Package folders are searched only after the plain location has failed for every extension.
  std::string packages = dataPath + std::string(settings::kEditorPackagesFolder);
  auto folders = GameUtility::ListSubdirectories(packages);
  if (!folders) return {};
  for (const std::string& folderPath : *folders) {
    std::string folder = fs::path(folderPath).filename().string();
    // Only the folder's own name is compared, not its full path.
    if (!folder.starts_with(settings::kPackageFolderPrefix)) continue;
    for (std::string_view extension : settings::kEditorImageExtensions) {
      core::FormatArg args[] = {dataPath, settings::kPackageMarker, folder, name};
      // The extension is added after formatting, and the returned path below has to add it the
      // same way.
      std::string candidate = core::CompositeFormat(settings::kEditorPackageImageFormat, args) + std::string(extension);
      if (existing(candidate)) {
        core::FormatArg root[] = {kEditorAssetRoot, settings::kPackageMarker, folder, name};
        return core::CompositeFormat(settings::kEditorPackageImageFormat, root) + std::string(extension);
      }
    }
  }
  return {};
}

}  // namespace content
