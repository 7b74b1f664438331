#pragma once
// `reelpack scripts`: script bundles and schemas for the device path (content/pack/ScriptPacker.h).
#include <string>
#include <string_view>
#include <vector>

namespace reelpack {

inline constexpr std::string_view kScriptsUsage = "reelpack scripts --source DIR --out OUT [--settings FILE] [--plain]";

// The arguments after the command name; returns the exit status (failures: one line on stderr, 2).
int RunScripts(const std::vector<std::string>& args);

}  // namespace reelpack
