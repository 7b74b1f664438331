// The component types of downloads and HTTP messages, by name (StartManagers adds
// "HttpMessageClient" by its registered name; scenes and scripts add the others).
#include "content/ContentLuaClasses.h"
#include "content/DownloadWorker.h"
#include "content/HttpMessageClient.h"
#include "content/ResumableDownloader.h"
#include "engine/TypeRegistry.h"

namespace content {

void RegisterTransferComponentTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.Register<HttpMessageClient>("HttpMessageClient");
  r.Register<ResumableDownloader>("ResumableDownloader");
  r.Register<DownloadWorker>("DownloadWorker");
}

}  // namespace content
