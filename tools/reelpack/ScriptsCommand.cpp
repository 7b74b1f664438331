#include "tools/reelpack/ScriptsCommand.h"

#include <exception>
#include <iostream>

#include "content/pack/ScriptPacker.h"
#include "content/settings/ContentSettings.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/HostSettings.h"
#include "tools/reelpack/Command.h"

namespace reelpack {

int RunScripts(const std::vector<std::string>& args) {
  std::string error;
  auto o = ParseOptions("scripts", args, {"--source", "--out", "--settings"}, {"--plain"}, error);
  if (!o) return Fail(error);
  auto source = o->Value("--source"), out = o->Value("--out"), settingsFile = o->Value("--settings");
  const bool plain = o->Flag("--plain");
  if (!source) return Fail("--source DIR is needed");
  if (!out) return Fail("--out DIR is needed");
  if (!settingsFile && !plain) return Fail("--settings FILE is needed for the script key (or pack with --plain)");
  try {
    core::HostSettings settings;
    if (settingsFile) settings.LoadFile(*settingsFile);
    auto packer = plain ? content::ScriptPacker::Plain() : content::ScriptPacker::FromSettings(settings);
    auto result = packer.Pack(*source, *out);
    Warn(result.warnings);
    std::cout << "reelpack: packed " << Count(result.scripts, "script", "scripts")
              << (packer.marked() ? " (marked)" : " (plain)") << " into " << Count(result.bundles, "bundle", "bundles")
              << " in " << *out << "/" << core::settings::kScriptBundlePrefix << ", "
              << Count(result.schemas, "schema", "schemas") << " in " << *out << "/" << content::settings::kSchemaFolder;
    if (result.removed > 0) std::cout << "; removed " << Count(result.removed, "bundle", "bundles") << " without sources";
    std::cout << "\n";
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace reelpack
