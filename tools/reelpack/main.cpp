// reelpack: the content packer. One command per file (tools/reelpack/*Command.h), listed in the
// table below; tools/reelpack/Command.h says how a command is described and parsed.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/reelpack/BundlesCommand.h"
#include "tools/reelpack/Command.h"
#include "tools/reelpack/PackageCommand.h"
#include "tools/reelpack/ResourcesCommand.h"
#include "tools/reelpack/ScriptsCommand.h"

namespace reelpack {

namespace {
constexpr std::string_view kScriptRules =
    "  Every *.lua under the script folder is a script (its path without .lua is its name) and must\n"
    "  compile: a script that does not is one line 'file:line: message' and exit status 2, before\n"
    "  anything is written. Schemas are the *.proto files under the script folder's Proto/, named\n"
    "  as pb.load takes them: by their path relative to Proto/.\n";

const Command kCommands[] = {
    {"scripts", kScriptsUsage, "script bundles and schemas for the device path, in OUT/lua and OUT/proto",
     "  --source DIR     the script folder (a game's Lua folder)\n"
     "  --out OUT        bundles go to OUT/lua/<bundle>.bundle, schemas to OUT/proto (as <name> and\n"
     "                   <name>.bytes); bundles in OUT/lua that no longer have sources are removed\n"
     "  --settings FILE  the settings JSON whose 'scriptKey' marks the scripts\n"
     "  --plain          write the scripts unmarked (then --settings may be left out)\n",
     RunScripts, /*packsScripts=*/true},
    {"resources", kResourcesUsage, "the scripts and the schema resource that --resources-mode reads",
     "  --source DIR     the game folder: scripts in DIR/Lua, the schema in DIR/Lua/Proto\n"
     "  --out DATA/Resources\n"
     "                   scripts go to OUT/Lua/<name>.lua.bytes, the schema to OUT/Lua/Proto/Protos.bytes;\n"
     "                   script resources in OUT/Lua that no longer have sources are removed\n"
     "  --settings FILE  the settings JSON whose 'scriptKey' marks the scripts\n"
     "  --plain          write the scripts unmarked (then --settings may be left out)\n"
     "  Resources mode imports one schema text for every pb.load name: DIR/Lua/Proto may hold one\n"
     "  .proto at most.\n",
     RunResources, /*packsScripts=*/true},
    {"bundles", kBundlesUsage, "asset bundles and their manifest from DIR/bundles.json",
     "  --source DIR     the content folder; DIR/bundles.json maps bundle names to folders of DIR\n"
     "  --out OUT        the bundles and the manifest bundle go to OUT\n"
     "  --settings FILE  a settings JSON, checked like the other commands do (no key is needed)\n",
     RunBundlesCommand},
    {"package", kPackageUsage, "the content package STREAMING/content.zip that the installer extracts on a device",
     "  --source DIR     the game folder: scripts and schemas in DIR/Lua (needed), asset bundles\n"
     "                   named by DIR/Resources/bundles.json (without it none, and a warning)\n"
     "  --out STREAMING  the streaming-assets folder that gets content.zip (written under a\n"
     "                   temporary name and renamed: a failed run keeps the old package)\n"
     "  --settings FILE  the settings JSON whose 'scriptKey' marks the scripts (plain without it)\n",
     RunPackage, /*packsScripts=*/true},
};

bool IsHelp(std::string_view a) { return a == "--help" || a == "-h"; }

void PrintHelp() {
  std::cout << "reelpack: the content packer; 'reelpack <command> --help' gives a command's options,\n"
               "'reelpack --version' the packer's version\n";
  for (const Command& c : kCommands) std::cout << "usage: " << c.usage << "\n  " << c.summary << "\n";
  std::cout << "Every failure is one line on stderr and exit status 2.\n";
}

void PrintCommandHelp(const Command& c) {
  std::cout << "usage: " << c.usage << "\n" << c.summary << "\n" << c.details;
  if (c.packsScripts) std::cout << kScriptRules;
}
}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace reelpack

int main(int argc, char** argv) {
  using namespace reelpack;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail("no command given (see reelpack --help)");
  if (IsHelp(args[0])) {
    PrintHelp();
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "reelpack " REELPACK_VERSION "\n";
    return 0;
  }
  for (const Command& c : Commands()) {
    if (c.name != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& a : rest) {
      if (IsHelp(a)) {
        PrintCommandHelp(c);
        return 0;
      }
    }
    return c.run(rest);
  }
  return Fail("unknown command '" + args[0] + "' (see reelpack --help)");
}
