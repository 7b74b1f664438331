#include "content/ContentLuaClasses.h"
#include "content/PackageInstaller.h"
#include "content/ZipExtractor.h"
#include "engine/TypeRegistry.h"

namespace content {

void RegisterContentComponentTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.Register<PackageInstaller>("PackageInstaller");
  r.Register<ZipExtractor>("ZipExtractor");
}

}  // namespace content
