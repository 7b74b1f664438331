#include "engine/assets/AssetTypes.h"

#include "engine/Debug.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"

namespace engine {

std::shared_ptr<Object> MakeTypedAsset(std::string_view type, std::string_view fileName, std::string bytes) {
  if (type == AssetBundleManifest::kTypeName) {
    try {
      return AssetBundleManifest::Parse(bytes);
    } catch (const ManifestFormatError& e) {
      Debug::LogError(std::string(fileName) + ": " + e.what());
      return nullptr;
    }
  }
  return MakeAsset(fileName, std::move(bytes));
}

}  // namespace engine
