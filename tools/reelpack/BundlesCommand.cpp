#include "tools/reelpack/BundlesCommand.h"

#include <iostream>
#include <optional>

#include "content/pack/AssetBundlePacker.h"
#include "content/settings/ContentSettings.h"
#include "core/settings/HostSettings.h"

namespace reelpack {

namespace {
int Fail(const std::string& message) {
  std::cerr << "reelpack: " << message << "\n";
  return 2;
}
}  // namespace

int RunBundlesCommand(const std::vector<std::string>& args) {
  std::string source, out;
  std::optional<std::string> settings;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--source" && a != "--out" && a != "--settings")
      return Fail("unknown option '" + a + "' (usage: " + std::string(kBundlesUsage) + ")");
    if (i + 1 >= args.size() || args[i + 1].empty()) return Fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--source") source = v;
    else if (a == "--out") out = v;
    else settings = v;
  }
  if (source.empty()) return Fail("--source DIR is needed");
  if (out.empty()) return Fail("--out OUT is needed");
  try {
    // The settings file is checked like the other commands do; bundles need no key from it.
    if (settings) core::HostSettings().LoadFile(*settings);
    auto result = content::AssetBundlePacker::Pack(source, out);
    std::cout << "reelpack: packed " << result.assets << (result.assets == 1 ? " asset" : " assets") << " ("
              << result.prefabs << (result.prefabs == 1 ? " prefab" : " prefabs") << ") into " << result.bundles
              << (result.bundles == 1 ? " bundle" : " bundles") << " and " << out << "/"
              << content::settings::kManifestBundleName << "\n";
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace reelpack
