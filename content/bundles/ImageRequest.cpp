#include "content/bundles/ImageRequest.h"

#include <exception>

#include "content/settings/ContentSettings.h"
#include "engine/Debug.h"

namespace content {

void ImageRequest::InvokeCallbacks(const std::shared_ptr<engine::Texture2D>& texture) {
  // By index: a callback may add another one to this request.
  for (size_t i = 0; i < callbacks_.size(); ++i) {
    Callback callback = callbacks_[i];
    if (!callback) continue;
    try {
      callback(texture);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string(settings::kImageCallbackFailed) + url_ + ": " + e.what());
    }
  }
}

}  // namespace content
