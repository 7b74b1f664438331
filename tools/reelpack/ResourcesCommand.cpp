#include "tools/reelpack/ResourcesCommand.h"

#include <exception>
#include <iostream>

#include "content/pack/ResourcesPacker.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/HostSettings.h"
#include "tools/reelpack/Command.h"

namespace reelpack {

int RunResources(const std::vector<std::string>& args) {
  std::string error;
  auto o = ParseOptions("resources", args, {"--source", "--out", "--settings"}, {"--plain"}, error);
  if (!o) return Fail(error);
  auto source = o->Value("--source"), out = o->Value("--out"), settingsFile = o->Value("--settings");
  const bool plain = o->Flag("--plain");
  if (!source) return Fail("--source DIR is needed");
  if (!out) return Fail("--out DATA/Resources is needed");
  if (!settingsFile && !plain) return Fail("--settings FILE is needed for the script key (or pack with --plain)");
  try {
    core::HostSettings settings;
    if (settingsFile) settings.LoadFile(*settingsFile);
    content::ResourcesPacker packer(plain ? content::ScriptPacker::Plain() : content::ScriptPacker::FromSettings(settings));
    auto result = packer.Pack(*source, *out);
    Warn(result.warnings);
    std::cout << "reelpack: packed " << Count(result.scripts, "script", "scripts")
              << (packer.marked() ? " (marked)" : " (plain)") << " into " << *out << "/"
              << core::settings::kScriptFolder << ", "
              << (result.schemas ? "the schema as " + *out + "/" + core::settings::kProtoResource : std::string("no schema"));
    if (result.removed > 0)
      std::cout << "; removed " << Count(result.removed, "script resource", "script resources") << " without sources";
    std::cout << "\n";
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace reelpack
