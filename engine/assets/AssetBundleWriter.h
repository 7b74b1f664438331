#pragma once
// Writes the engine's asset-bundle format (used by the content packer and by tests).
#include <string>
#include <vector>

namespace engine {

struct BundleAsset {
  std::string name;   // as LoadAsset finds it, e.g. "ShopView.lua.bytes"
  std::string type;   // "TextAsset", "Texture2D", ...
  std::string bytes;
};

// Throws std::runtime_error when the file cannot be written.
void WriteAssetBundle(const std::string& path, const std::vector<BundleAsset>& assets);

}  // namespace engine
