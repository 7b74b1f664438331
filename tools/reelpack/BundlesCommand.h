#pragma once
// `reelpack bundles --source DIR --out OUT [--settings FILE]`: asset bundles and their manifest
// from DIR/bundles.json (see content/pack/AssetBundlePacker.h).
#include <string>
#include <vector>

namespace reelpack {

inline constexpr const char* kBundlesUsage = "reelpack bundles --source DIR --out OUT [--settings FILE]";

// The exit status: 0, or 2 after one line on stderr.
int RunBundlesCommand(const std::vector<std::string>& args);

}  // namespace reelpack
