#include "content/ContentTypes.h"

#include "content/BundleManager.h"
#include "content/DownloadWorker.h"
#include "content/HttpMessageClient.h"
#include "content/PackageInstaller.h"
#include "content/PrefabLoader.h"
#include "content/ResumableDownloader.h"
#include "content/ZipExtractor.h"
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
