#pragma once
// Packs a folder of content into asset bundles the way the bundle manager and the prefab loader
// read them. SOURCE/bundles.json maps each bundle name (its file path under the output folder)
// to a folder relative to SOURCE; the bundle holds every file under that folder except those
// under a deeper folder that is itself another bundle's. Assets are named by their path relative
// to SOURCE ("prefabs/ui/shop/Panel.prefab"); prefabs and pictures are checked, and every asset a prefab
// refers to in another bundle makes that bundle a dependency. The manifest bundle lists every
// bundle with its direct dependencies. Everything is read and checked before anything is
// written, and the output is the same bytes for the same input.
#include <cstddef>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {

// A missing or malformed bundles.json, a bad bundle name or folder, a file that cannot be read
// or written, a prefab that does not parse or refers to an asset no bundle holds, a picture that
// does not decode, or bundles that depend on each other (the message names both).
class AssetPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AssetPackResult {
  size_t bundles = 0;
  size_t assets = 0;
  size_t prefabs = 0;
  // Bundle name -> its direct dependencies, sorted.
  std::map<std::string, std::vector<std::string>> dependencies;
};

class AssetBundlePacker {
 public:
  static constexpr std::string_view kBundleListFile = "bundles.json";

  static AssetPackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out);
};

}  // namespace content
