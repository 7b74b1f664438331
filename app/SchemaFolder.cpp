#include "app/SchemaFolder.h"

#include <stdlib.h>

#include <filesystem>

#include "content/install/PackagePaths.h"
#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/Application.h"

namespace app {

namespace fs = std::filesystem;

std::string RunSchemaFolder(bool resourcesMode) {
  std::error_code ec;
  const fs::path data = fs::absolute(engine::Application::dataPath(), ec);
  const fs::path scripts = fs::path(core::settings::kScriptFolder) / core::settings::kSchemaSubfolder;
  if (core::BuildFlags::IsEditor()) return (data / scripts).string();
  if (resourcesMode) return (data / "Resources" / scripts).string();
  return (fs::absolute(core::GameUtility::DataRoot(), ec) / content::PackagePaths::DefaultContentFolder /
          content::settings::kSchemaFolder)
      .string();
}

std::string RunSchemaRoot(bool resourcesMode) {
  if (const char* v = ::getenv("PROTO_PATH"); v != nullptr) return v;
  return RunSchemaFolder(resourcesMode);
}

}  // namespace app
