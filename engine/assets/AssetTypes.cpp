#include "engine/assets/AssetTypes.h"

#include "engine/Debug.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetCast.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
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
  if (type == Sprite::kTypeName) {
    auto texture = std::dynamic_pointer_cast<Texture2D>(MakeAsset(fileName, std::move(bytes)));
    if (!texture) return nullptr;
    return WholeSprite(texture);
  }
  return MakeAsset(fileName, std::move(bytes));
}

}  // namespace engine
