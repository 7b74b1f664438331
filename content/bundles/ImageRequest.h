#pragma once
// One web image being fetched: its URL and the callbacks waiting for its picture. The content
// loader keeps one per URL while the download is queued or running, so every caller of the same
// URL is served by one transfer. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"

namespace content {

class ImageRequest {
 public:
  using Callback = std::function<void(const std::shared_ptr<engine::Texture2D>&)>;

  explicit ImageRequest(std::string url) : url_(std::move(url)) {}

  const std::string& Url() const { return url_; }
  void AddCallback(Callback callback) { callbacks_.push_back(std::move(callback)); }
  // Calls each set callback in order; one that throws is logged and the rest are still called.
  // A callback that joins while the others run is called too.
  void InvokeCallbacks(const std::shared_ptr<engine::Texture2D>& texture);
  size_t CallbackCount() const { return callbacks_.size(); }

 private:
  std::string url_;
  std::vector<Callback> callbacks_;
};

}  // namespace content
