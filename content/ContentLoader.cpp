#include "content/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "content/ContentSettings.h"
#include "core/BuildFlags.h"
#include "core/CoreSettings.h"
#include "core/CoroutineHost.h"
#include "core/GameLog.h"
#include "core/GameUtility.h"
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

std::shared_ptr<ContentLoader> ContentLoader::Create() { return std::shared_ptr<ContentLoader>(new ContentLoader()); }

std::shared_ptr<ContentLoader> ContentLoader::InstancePtr() {
  auto& slot = InstanceSlot();
  if (!slot) slot = Create();
  return slot;
}

ContentLoader& ContentLoader::Instance() { return *InstancePtr(); }

void ContentLoader::ResetInstance() { InstanceSlot().reset(); }

void ContentLoader::SetMaxConcurrent(int32_t count) {
  if (count < 1) throw ContentLoaderSettingError(std::string(settings::kImageSettingTooSmall) + std::to_string(count));
  maxConcurrent_ = count;
}

void ContentLoader::SetTimeout(int32_t seconds) {
  if (seconds < 1) throw ContentLoaderSettingError(std::string(settings::kImageSettingTooSmall) + std::to_string(seconds));
  timeoutSeconds_ = seconds;
}

std::string ContentLoader::CacheFile(std::string_view url) const { return cacheFolder_ + GameUtility::StringMd5(url); }

void ContentLoader::KeepAlive(const std::shared_ptr<engine::Object>& asset) {
  std::erase_if(kept_, [](const auto& entry) { return entry.second->IsDestroyed(); });
  if (asset && !asset->IsDestroyed()) kept_.emplace(asset.get(), asset);
}

// ---------------------------------------------------------------- web images

std::shared_ptr<engine::Sprite> ContentLoader::WholeSprite(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!texture) return nullptr;
  engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::Sprite::Create(texture, rect, engine::Vector2{0.5f, 0.5f});
}

void ContentLoader::SetImage(engine::Image& image, const std::shared_ptr<engine::Texture2D>& texture) {
  image.sprite = WholeSprite(texture);
}

void ContentLoader::LoadImage(engine::Ref<engine::Image> image, std::string url) {
  RequestDownloadOrRead(std::move(url), [image](const std::shared_ptr<engine::Texture2D>& texture) {
    if (auto shown = image.lock()) SetImage(*shown, texture);
  });
}

void ContentLoader::LoadImage(std::string url, ImageCallback callback) {
  RequestDownloadOrRead(url, [url, callback = std::move(callback)](const std::shared_ptr<engine::Texture2D>& texture) {
    if (callback) callback(url, WholeSprite(texture));
  });
}

void ContentLoader::RequestDownloadOrRead(std::string url, ImageRequest::Callback callback) {
  std::string file = CacheFile(url);
  if (GameUtility::FileExists(file)) {
    StartOnHost(LoadCachedImage(std::move(file), url, std::move(callback)), url);
    return;
  }
  RequestDownload(std::move(url), std::move(callback));
}

void ContentLoader::RequestDownload(std::string url, ImageRequest::Callback callback) {
  if (auto it = requests_.find(url); it != requests_.end()) {
    it->second->AddCallback(std::move(callback));
    return;
  }
  if (!core::CoroutineHost::Instance()) {
    Debug::LogError(std::string(settings::kImageNoCoroutineHost) + url);
    return;
  }
  auto request = std::make_shared<ImageRequest>(url);
  request->AddCallback(std::move(callback));
  requests_.emplace(url, request);
  bool wasEmpty = queue_.empty();
  queue_.push_back(request);
  if (wasEmpty && !StartOnHost(RunDownloads(shared_from_this()), url)) {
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
    if (self->running_ >= self->maxConcurrent_) {
      co_await engine::WaitForSeconds(kSlotRecheckSeconds);
      continue;
    }
    std::shared_ptr<ImageRequest> request = self->queue_.front();
    self->queue_.pop_front();
    ++self->running_;
    if (!self->StartOnHost(DownloadImage(self, request), request->Url())) self->EndDownload(request->Url());
    co_await engine::NextFrame{};
  }
}

engine::Coroutine ContentLoader::DownloadImage(std::shared_ptr<ContentLoader> self, std::shared_ptr<ImageRequest> request) {
  // Frees the slot and the URL however the download ends, even when the host stops the routine.
  struct EndOfDownload {
    std::shared_ptr<ContentLoader> loader;
    std::string url;
    ~EndOfDownload() { loader->EndDownload(url); }
  } end{self, request->Url()};

  auto web = engine::WebRequest::Get(request->Url());
  web->SetTimeoutSeconds(self->timeoutSeconds_);
  co_await engine::WaitFor(web->SendWebRequest());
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
  self->SaveCachedImage(GameUtility::StringMd5(request->Url()), texture->EncodeToPNG());
  request->InvokeCallbacks(texture);
}

void ContentLoader::EndDownload(const std::string& url) {
  running_ = std::max(0, running_ - 1);
  requests_.erase(url);
}

engine::Coroutine ContentLoader::LoadCachedImage(std::string path, std::string url, ImageRequest::Callback callback) {
  auto web = engine::WebRequest::Get(std::string(core::settings::kLocalFileUrlPrefix) + path);
  co_await engine::WaitFor(web->SendWebRequest());
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  bool usable = web->error().empty() && !web->downloadedBytes().empty() && texture->LoadImage(web->downloadedBytes()) &&
                !(texture->width() == kPlaceholderSide && texture->height() == kPlaceholderSide);
  if (!usable) {
    Debug::LogWarning(std::string(settings::kImageCachedUnusable) + path + " (" + url + ")");
    co_return;
  }
  ImageRequest single(std::move(url));
  single.AddCallback(std::move(callback));
  single.InvokeCallbacks(texture);
}

void ContentLoader::SaveCachedImage(std::string_view name, std::string_view bytes) const {
  std::string path = cacheFolder_ + std::string(name);
  try {
    GameUtility::EnsureDirectory(cacheFolder_);
    engine::WriteFileAtomically(path, bytes);
  } catch (const std::exception& e) {
    core::GameLog::Instance()->Error(std::string(settings::kImageCacheWriteFailed) + path + ": " + e.what());
  }
}

}  // namespace content

namespace content {

// ---------------------------------------------------------------- path loads

namespace {
// Shared with the prefab loader's bundle names.
constexpr std::string_view kPathSeparator = "/";
constexpr std::string_view kSeparatorReplacement = "_";
constexpr std::string_view kBundleSuffix = ".bundle";

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// A path with an extension loses its last 4 characters, meant as a dot and three letters: so
// "icon.png" is "icon" and "icon.jpeg" is "icon." (the asset name keeps the dot).
std::string_view ContentLoader::WithoutExtension(std::string_view path) {
  size_t segment = path.rfind('/');
  segment = segment == std::string_view::npos ? 0 : segment + 1;
  size_t dot = path.rfind('.');
  bool hasExtension = dot != std::string_view::npos && dot >= segment && dot + 1 < path.size();
  if (!hasExtension) return path;
  return path.substr(0, path.size() - std::min<size_t>(4, path.size()));
}

namespace {
template <class T>
std::shared_ptr<T> LoadSync(std::string_view path) {
  if (core::BuildFlags::IsEditor()) return nullptr;
  if (core::BuildFlags::ResourcesMode) return engine::Resources::Load<T>(path);
  return nullptr;
}

template <class T>
void LoadAsync(std::string_view path, const std::function<void(std::shared_ptr<T>)>& callback) {
  std::shared_ptr<T> result;
  if (!core::BuildFlags::IsEditor() && core::BuildFlags::ResourcesMode) result = engine::Resources::Load<T>(path);
  if (callback) callback(std::move(result));
}
}  // namespace

std::optional<ContentAssetLocation> ContentLoader::MapPath(std::string_view path) {
  std::string lower = AsciiLower(path);
  size_t at = lower.rfind(kPathSeparator);
  if (at == std::string::npos || at == 0) return std::nullopt;
  std::string folder = lower.substr(0, at);
  std::string asset = lower.substr(at + kPathSeparator.size());
  if (folder.starts_with(settings::kContentPrefix)) folder = ReplaceAll(std::move(folder), settings::kContentPrefix, "");
  return ContentAssetLocation{std::string(settings::kContentPrefix) + ReplaceAll(std::move(folder), kPathSeparator, kSeparatorReplacement) +
                                  std::string(kBundleSuffix),
                              std::move(asset)};
}

std::shared_ptr<engine::Sprite> ContentLoader::LoadAsset(std::string_view path) {
  return LoadSync<engine::Sprite>(WithoutExtension(path));
}

void ContentLoader::LoadAssetAsync(std::string path, SpriteCallback callback) {
  LoadAsync<engine::Sprite>(path, callback);
}

std::shared_ptr<engine::Texture2D> ContentLoader::LoadTexture(std::string_view path) {
  return LoadSync<engine::Texture2D>(path);
}

void ContentLoader::LoadTextureAsync(std::string path, TextureCallback callback) {
  LoadAsync<engine::Texture2D>(path, callback);
}

std::string ContentLoader::FindEditorFile(std::string_view) { return {}; }

}  // namespace content
