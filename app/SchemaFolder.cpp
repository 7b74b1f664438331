#include "app/SchemaFolder.h"

#include <filesystem>

#include "content/install/PackagePaths.h"
#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/native/ProtoImporter.h"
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
  // The importer is the one reader of PROTO_PATH; an empty one names no folder.
  if (std::string explicitRoot = core::ProtoImporter::DefaultRoot(); !explicitRoot.empty()) return explicitRoot;
  return RunSchemaFolder(resourcesMode);
}

}  // namespace app
