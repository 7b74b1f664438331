#pragma once
// Sprites and textures by resource path, and pictures from the web with a cache on disk. Path
// loads go through the bundle manager (resources mode reads the engine's resources; the editor
// gets nothing). Web images are fetched with at most MaxConcurrent transfers at a time, each with
// a time limit, decoded as PNG or JPEG, kept as PNG files named by the MD5 of their URL in the
// same folder the start-up reads its cached loading image from, and handed to every caller that
// waits for the URL; a later request for a cached URL reads the file instead.
//
// A plain object, not a component: its coroutines run on CoroutineHost::Instance(). Without a
// coroutine host a web image is one error line and nothing else. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/bundles/ImageRequest.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"

namespace content {

// SetMaxConcurrent or SetTimeout with a value below 1 (no download could run, or none would end).
class ContentLoaderSettingError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Where a resource path's asset lies in bundle mode.
struct ContentAssetLocation {
  std::string bundle;
  std::string asset;
  bool operator==(const ContentAssetLocation&) const = default;
};

class ContentLoader : public std::enable_shared_from_this<ContentLoader> {
 public:
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;
  using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;
  using ImageCallback = std::function<void(const std::string& url, std::shared_ptr<engine::Sprite>)>;

  static constexpr int32_t kDefaultMaxConcurrent = 8;
  static constexpr int32_t kDefaultTimeoutSeconds = 8;
  static constexpr double kSlotRecheckSeconds = 1.0;

  // The loader of this run, made on first use (its cache folder is created then).
  static ContentLoader& Instance();
  static std::shared_ptr<ContentLoader> InstancePtr();
  // Drops the instance; the next Instance() makes a new one (for a new player's data root).
  static void ResetInstance();
  // A loader of its own (tests, tools); its cache folder is created now.
  static std::shared_ptr<ContentLoader> Create();

  // ---- settings and state ----
  void SetMaxConcurrent(int32_t count);
  void SetTimeout(int32_t seconds);  // used by downloads started afterwards
  int32_t MaxConcurrent() const { return maxConcurrent_; }
  int32_t TimeoutSeconds() const { return timeoutSeconds_; }
  int32_t Running() const { return running_; }
  // Downloads not yet started, and every URL queued or running.
  size_t QueuedCount() const { return queue_.size(); }
  size_t RequestCount() const { return requests_.size(); }
  const std::string& CacheFolder() const { return cacheFolder_; }
  // The cache file of a URL: CacheFolder + the MD5 of the URL (32 lower-case hex digits).
  std::string CacheFile(std::string_view url) const;

  // ---- path loads ----
  // Bundle mode: the path lower-cased (ASCII), split at its last separator; nothing for a path
  // without a folder. A folder that begins with the content prefix loses every occurrence of it.
  static std::optional<ContentAssetLocation> MapPath(std::string_view path);
  // What LoadAsset looks for: a path with an extension loses its last 4 characters.
  static std::string_view WithoutExtension(std::string_view path);
  // A sprite by path; a path ending in a dot and three letters loses its last 4 characters.
  std::shared_ptr<engine::Sprite> LoadAsset(std::string_view path);
  void LoadAssetAsync(std::string path, SpriteCallback callback);
  std::shared_ptr<engine::Texture2D> LoadTexture(std::string_view path);
  void LoadTextureAsync(std::string path, TextureCallback callback);

  // ---- web images ----
  // The image shows the picture when it arrives (nothing when the image is gone by then).
  void LoadImage(engine::Ref<engine::Image> image, std::string url);
  // The callback gets the URL and a sprite of the whole picture.
  void LoadImage(std::string url, ImageCallback callback);
  // Joins the URL's download, or queues a new one.
  void RequestDownload(std::string url, ImageRequest::Callback callback);
  // A sprite of the whole texture, pivot in the middle, shown in the image.
  static void SetImage(engine::Image& image, const std::shared_ptr<engine::Texture2D>& texture);
  static std::shared_ptr<engine::Sprite> WholeSprite(const std::shared_ptr<engine::Texture2D>& texture);

  // Writes a cache file atomically; a failure is an error line in the game log.
  void SaveCachedImage(std::string_view name, std::string_view bytes) const;

  // ---- editor ----
  // An asset path under the editor's asset root, or the empty text.
  static std::string FindEditorFile(std::string_view name);

  // Keeps an object the loader made (a web picture's sprite, a sprite of a texture, a resources
  // load) alive until it is destroyed: nothing else owns it, and scripts hold handles only.
  // Assets from bundles are not kept here: they live as long as their bundle holds them.
  void KeepAlive(const std::shared_ptr<engine::Object>& asset);
  size_t KeptCount() const { return kept_.size(); }

  ContentLoader(const ContentLoader&) = delete;
  ContentLoader& operator=(const ContentLoader&) = delete;

 private:
  ContentLoader();
  bool StartOnHost(engine::Coroutine routine, std::string_view url);
  void RequestDownloadOrRead(std::string url, ImageRequest::Callback callback);
  static engine::Coroutine RunDownloads(std::shared_ptr<ContentLoader> self);
  static engine::Coroutine DownloadImage(std::shared_ptr<ContentLoader> self, std::shared_ptr<ImageRequest> request);
  static engine::Coroutine LoadCachedImage(std::string path, std::string url, ImageRequest::Callback callback);
  void EndDownload(const std::string& url);

  std::string cacheFolder_;
  std::deque<std::shared_ptr<ImageRequest>> queue_;
  std::map<std::string, std::shared_ptr<ImageRequest>, std::less<>> requests_;
  int32_t maxConcurrent_ = kDefaultMaxConcurrent;
  int32_t running_ = 0;
  int32_t timeoutSeconds_ = kDefaultTimeoutSeconds;
  std::map<const engine::Object*, std::shared_ptr<engine::Object>> kept_;
};

}  // namespace content
