#include "content/bundles/BundleLoadRequest.h"

#include "engine/Debug.h"
#include "engine/web/WebRequest.h"

namespace content {

engine::Coroutine BundleLoadRequest::Run() { return Open(KeepAlive<BundleLoadRequest>(), this); }

engine::Coroutine BundleLoadRequest::Open(std::shared_ptr<BundleLoadRequest> keep, BundleLoadRequest* self) {
  (void)keep;
  bool skip = false;
  if (self->SkipCheck) {
    try {
      skip = self->SkipCheck();
    } catch (const std::exception& e) {
      // A failed check cannot vouch for the bundle: open it.
      self->LogCallbackError("skip check", e);
    }
  }
  if (!skip) {
    std::shared_ptr<engine::AssetBundle> bundle;
    std::string detail;
    if (IsUrl(self->Path)) {
      auto web = engine::WebRequest::Get(self->Path);
      co_await engine::WaitFor(web->SendWebRequest());
      if (!web->error().empty()) {
        detail = web->error();
      } else {
        auto open = engine::AssetBundle::LoadFromMemoryAsync(web->downloadedBytes(), self->Path);
        co_await engine::WaitFor(open);
        bundle = open->assetBundle;
      }
    } else {
      auto open = engine::AssetBundle::LoadFromFileAsync(self->Path);
      co_await engine::WaitFor(open);
      bundle = open->assetBundle;
    }
    if (!bundle)
      engine::Debug::LogError(std::string(kOpenFailedText) + self->Path + (detail.empty() ? "" : " (" + detail + ")"));
    if (self->Loaded) {
      try {
        self->Loaded(bundle);
      } catch (const std::exception& e) {
        self->LogCallbackError("loaded", e);
      }
    }
  }
  self->CallFinished();
}

}  // namespace content
