#include "content/ContentTypes.h"

#include "content/bundles/BundleManager.h"
#include "content/bundles/PrefabLoader.h"
#include "content/download/DownloadWorker.h"
#include "content/download/ResumableDownloader.h"
#include "content/http/HttpMessageClient.h"
#include "content/install/PackageInstaller.h"
#include "content/install/ZipExtractor.h"
#include "engine/TypeRegistry.h"

namespace content {

void RegisterContentComponentTypes() {
  auto& r = engine::TypeRegistry::Instance();
  r.Register<BundleManager>(std::string(BundleManager::kTypeName));
  r.Register<PrefabLoader>(std::string(PrefabLoader::kTypeName));
  r.Register<PackageInstaller>("PackageInstaller");
  r.Register<ZipExtractor>("ZipExtractor");
  r.Register<HttpMessageClient>("HttpMessageClient");  // the start-up's manager step adds it by name
  r.Register<ResumableDownloader>("ResumableDownloader");
  r.Register<DownloadWorker>("DownloadWorker");
}

}  // namespace content
