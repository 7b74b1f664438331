#pragma once
// `reelpack package`: the content package for the streaming-assets folder (content/pack/ContentPackager.h).
#include <string>
#include <string_view>
#include <vector>

namespace reelpack {

inline constexpr std::string_view kPackageUsage = "reelpack package --source DIR --out STREAMING [--settings FILE]";

// The arguments after the command name; returns the exit status (failures: one line on stderr, 2).
int RunPackage(const std::vector<std::string>& args);

}  // namespace reelpack
