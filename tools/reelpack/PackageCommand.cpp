#include "tools/reelpack/PackageCommand.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "content/install/PackageBuildNumber.h"
#include "content/install/PackagePaths.h"
#include "content/pack/AssetBundlePacker.h"
#include "content/pack/ContentPackager.h"
#include "core/settings/HostSettings.h"
#include "tools/reelpack/Command.h"

namespace reelpack {

int RunPackage(const std::vector<std::string>& args) {
  std::string error;
  auto o = ParseOptions("package", args, {"--source", "--out", "--settings"}, {}, error);
  if (!o) return Fail(error);
  auto source = o->Value("--source"), out = o->Value("--out"), settingsFile = o->Value("--settings");
  if (!source) return Fail("--source DIR is needed");
  if (!out) return Fail("--out STREAMING is needed");
  try {
    core::HostSettings settings;
    if (settingsFile) settings.LoadFile(*settingsFile);
    auto scripts = settingsFile ? content::ScriptPacker::FromSettings(settings) : content::ScriptPacker::Plain();
    content::ContentPackager packager(std::move(scripts), [](const std::filesystem::path& assets,
                                                             const std::filesystem::path& stage) {
      return content::AssetBundlePacker::Pack(assets, stage).bundles;
    });
    const auto digestBefore = content::PackageBuildNumber::PackageDigest(*out);
    auto result = packager.Pack(*source, *out);
    const uint64_t build = content::PackageBuildNumber::Update(*out, digestBefore);
    Warn(result.scripts.warnings);
    if (!result.note.empty()) Warn({result.note});
    std::cout << "reelpack: packaged " << Count(result.scripts.scripts, "script", "scripts")
              << (settingsFile ? " (marked)" : " (plain)") << " in " << Count(result.scripts.bundles, "bundle", "bundles")
              << ", " << Count(result.scripts.schemas, "schema", "schemas") << ", "
              << Count(result.assetBundles, "asset bundle", "asset bundles") << " into " << result.package.string()
              << " (" << Count(result.entries, "entry", "entries") << "), build " << build << "\n";
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace reelpack
