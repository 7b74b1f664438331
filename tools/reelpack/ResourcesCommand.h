#pragma once
// `reelpack resources`: the scripts and the schema resource that resources mode reads
// (content/pack/ResourcesPacker.h).
#include <string>
#include <string_view>
#include <vector>

namespace reelpack {

inline constexpr std::string_view kResourcesUsage =
    "reelpack resources --source DIR --out DATA/Resources [--settings FILE] [--plain]";

// The arguments after the command name; returns the exit status (failures: one line on stderr, 2).
int RunResources(const std::vector<std::string>& args);

}  // namespace reelpack
