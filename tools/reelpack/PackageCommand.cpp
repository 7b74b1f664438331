#include "tools/reelpack/PackageCommand.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#include "content/AssetBundlePacker.h"
#include "content/ContentPackager.h"
#include "content/PackagePaths.h"
#include "core/HostSettings.h"

namespace reelpack {

namespace {
int Fail(const std::string& message) {
  std::cerr << "reelpack: " << message << "\n";
  return 2;
}

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }
}  // namespace

int RunPackage(const std::vector<std::string>& args) {
  std::string source, out;
  std::optional<std::string> settingsFile;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--source" && a != "--out" && a != "--settings")
      return Fail("unknown option '" + a + "' (usage: " + std::string(kPackageUsage) + ")");
    if (i + 1 >= args.size() || args[i + 1].empty()) return Fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--source") source = v;
    else if (a == "--out") out = v;
    else settingsFile = v;
  }
  if (source.empty()) return Fail("--source DIR is needed");
  if (out.empty()) return Fail("--out STREAMING is needed");
  try {
    core::HostSettings settings;
    if (settingsFile) settings.LoadFile(*settingsFile);
    auto scripts = settingsFile ? content::ScriptPacker::FromSettings(settings) : content::ScriptPacker::Plain();
    content::ContentPackager packager(std::move(scripts), [](const std::filesystem::path& assets,
                                                             const std::filesystem::path& stage) {
      return content::AssetBundlePacker::Pack(assets, stage).bundles;
    });
    auto result = packager.Pack(source, out);
    if (!result.note.empty()) std::cerr << "reelpack: " << result.note << "\n";
    std::cout << "reelpack: packaged " << Count(result.scripts.scripts, "script", "scripts")
              << (settingsFile ? " (marked)" : " (plain)") << " in " << Count(result.scripts.bundles, "bundle", "bundles")
              << ", " << Count(result.scripts.schemas, "schema", "schemas") << ", "
              << Count(result.assetBundles, "asset bundle", "asset bundles") << " into " << result.package.string()
              << " (" << Count(result.entries, "entry", "entries") << ")\n";
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace reelpack
