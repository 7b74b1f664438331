#pragma once
// Opens one asset bundle, from a file or from a URL, unless a skip check says it needs no opening.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "content/bundles/AsyncLoadTask.h"
#include "engine/assets/AssetBundle.h"

namespace content {

using LoadSkipCheck = std::function<bool()>;

class BundleLoadRequest : public AsyncLoadTask {
 public:
  // Only URLs contain this ("file://", "https://"); other paths are files.
  static constexpr std::string_view kUrlMarker = "://";
  static constexpr std::string_view kOpenFailedText = "Failed to load asset bundle: ";

  std::string Path;
  // Asked first; true means the bundle needs no opening and only Finished is called.
  LoadSkipCheck SkipCheck;
  // Receives the opened bundle, or null when it did not open.
  std::function<void(std::shared_ptr<engine::AssetBundle>)> Loaded;

  engine::Coroutine Run() override;

  static bool IsUrl(std::string_view path) { return path.find(kUrlMarker) != std::string_view::npos; }

 private:
  static engine::Coroutine Open(std::shared_ptr<BundleLoadRequest> keep, BundleLoadRequest* self);
};

}  // namespace content
