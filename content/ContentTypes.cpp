#include "content/ContentTypes.h"

#include "content/BundleManager.h"
#include "content/PrefabLoader.h"
#include "engine/TypeRegistry.h"

namespace content {

void RegisterContentComponentTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.Register<BundleManager>(std::string(BundleManager::kTypeName));
  r.Register<PrefabLoader>(std::string(PrefabLoader::kTypeName));
}

}  // namespace content
