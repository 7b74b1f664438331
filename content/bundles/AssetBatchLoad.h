#pragma once
// Loads a list of named assets from an open bundle, one after the other, and hands over the ones
// that were found, in the order asked.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/bundles/AsyncLoadTask.h"
#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetCast.h"

namespace content {

class AssetBatchLoadBase : public AsyncLoadTask {
 public:
  static constexpr std::string_view kLabel = "AssetBatchLoad";
  static constexpr std::string_view kNameSeparator = ",";
  static constexpr std::string_view kStartText = "Loading assets: ";
  static constexpr std::string_view kMissingText = "Asset not found in bundle: ";

  // The label a batch over these names gets: the names joined with the separator.
  static std::string LabelFor(std::span<const std::string> names);

  std::vector<std::string> Names;
  std::shared_ptr<engine::AssetBundle> Bundle;

 protected:
  AssetBatchLoadBase() { Name = std::string(kLabel); }
  static void LogStart(const std::string& label);
  static void LogMissing(std::string_view name, const engine::AssetBundle* bundle);
};

// T is the asset type; an asset of another type counts as missing (a picture loads as a sprite
// or a texture, engine::AssetAs).
template <class T = engine::Object>
class AssetBatchLoad : public AssetBatchLoadBase {
 public:
  using Assets = std::vector<std::shared_ptr<T>>;
  std::function<void(const Assets&)> Completed;

  engine::Coroutine Run() override { return Load(KeepAlive<AssetBatchLoad>(), this); }

 private:
  static engine::Coroutine Load(std::shared_ptr<AssetBatchLoad> keep, AssetBatchLoad* self) {
    (void)keep;
    LogStart(self->Name);
    Assets assets;
    // Copies, so a completion function that refills the task cannot disturb the walk.
    const std::vector<std::string> names = self->Names;
    const std::shared_ptr<engine::AssetBundle> bundle = self->Bundle;
    for (const std::string& name : names) {
      std::shared_ptr<T> asset;
      if (bundle) {
        auto request = bundle->LoadAssetAsync(name);
        co_await engine::WaitFor(request);
        asset = engine::AssetAs<T>(request->asset);
      }
      if (asset)
        assets.push_back(std::move(asset));
      else
        LogMissing(name, bundle.get());
    }
    if (self->Completed) {
      try {
        self->Completed(assets);
      } catch (const std::exception& e) {
        self->LogCallbackError("completed", e);
      }
    }
    self->CallFinished();
  }
};

}  // namespace content
