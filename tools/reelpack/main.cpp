// reelpack: the content packer. `reelpack scripts` packs a folder of scripts into script bundles
// (see content/ScriptPacker.h). Every failure is one line on stderr and exit status 2.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentSettings.h"
#include "content/ScriptPacker.h"
#include "core/CoreSettings.h"
#include "core/HostSettings.h"
#include "tools/reelpack/BundlesCommand.h"

namespace {

constexpr std::string_view kUsage = "reelpack scripts --source DIR --out DIR --settings FILE [--plain]";

constexpr int kFailed = 2;

struct ScriptsOptions {
  std::string source, out;
  std::optional<std::string> settings;
  bool plain = false;
};

int Fail(const std::string& message) {
  std::cerr << "reelpack: " << message << "\n";
  return kFailed;
}

// The options of `scripts`, or a one-line error.
std::optional<ScriptsOptions> ParseScripts(const std::vector<std::string>& args, std::string& error) {
  ScriptsOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--plain") {
      o.plain = true;
      continue;
    }
    if (a != "--source" && a != "--out" && a != "--settings") {
      error = "unknown option '" + a + "' (usage: " + std::string(kUsage) + ")";
      return std::nullopt;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (a == "--source")
      o.source = v;
    else if (a == "--out")
      o.out = v;
    else
      o.settings = v;
  }
  if (o.source.empty()) error = "--source DIR is needed";
  else if (o.out.empty()) error = "--out DIR is needed";
  else if (!o.settings && !o.plain) error = "--settings FILE is needed for the script key (or pack with --plain)";
  if (!error.empty()) return std::nullopt;
  return o;
}

int PackScripts(const ScriptsOptions& o) {
  core::HostSettings settings;
  if (o.settings) settings.LoadFile(*o.settings);
  auto packer = o.plain ? content::ScriptPacker::Plain() : content::ScriptPacker::FromSettings(settings);
  auto result = packer.Pack(o.source, o.out);
  std::cout << "reelpack: packed " << result.scripts << (result.scripts == 1 ? " script" : " scripts")
            << (packer.marked() ? " (marked)" : " (plain)") << " into " << result.bundles
            << (result.bundles == 1 ? " bundle" : " bundles") << " in " << o.out << "/"
            << core::settings::kScriptBundlePrefix << ", " << result.schemas
            << (result.schemas == 1 ? " schema" : " schemas") << " in " << o.out << "/"
            << content::settings::kSchemaFolder << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail("no command given (usage: " + std::string(kUsage) + ")");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << "usage: " << kUsage << "\n"
              << "  --source DIR     the scripts: every *.lua (its path without .lua is the script name)\n"
              << "                   and every *.proto schema under DIR\n"
              << "  --out DIR        bundles go to DIR/lua/<bundle>.bundle, schemas to DIR/proto\n"
              << "  --settings FILE  the settings JSON whose \"scriptKey\" marks the scripts\n"
              << "  --plain          write the scripts unmarked (no key needed)\n"
              << "usage: " << reelpack::kBundlesUsage << "\n"
              << "  asset bundles and their manifest from DIR/bundles.json (see the README)\n";
    return 0;
  }
  if (args[0] == "bundles") return reelpack::RunBundlesCommand({args.begin() + 1, args.end()});
  if (args[0] != "scripts") return Fail("unknown command '" + args[0] + "' (usage: " + std::string(kUsage) + ")");
  std::string error;
  auto options = ParseScripts({args.begin() + 1, args.end()}, error);
  if (!options) return Fail(error);
  try {
    return PackScripts(*options);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
