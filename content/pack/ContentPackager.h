#pragma once
// Builds the content package that the application ships among its streaming assets and that the
// package installer extracts on a device: the script bundles and schemas (ScriptPacker) and the
// asset bundles with their manifest, laid out as they lie under the package root, zipped into
// <streaming folder>/PackagePaths::PackageFileName. The archive is the same bytes for the same
// input: entries sorted, one fixed time and fixed attributes for every entry. The package is
// written under a temporary name and renamed into place, so a failed run leaves the old one.
//
// Source layout: DIR/Lua holds the scripts and schemas (a source without it is an error);
// DIR/Resources holds the assets, and DIR/Resources/bundles.json names the asset bundles (the
// same folder resources mode reads; without it the result's note says none are packed).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "content/pack/ScriptPacker.h"

namespace content {

// A source that is missing or has no script folder, a file that cannot be read, or a package that
// cannot be written.
class ContentPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ContentPackResult {
  ScriptPackResult scripts;
  size_t assetBundles = 0;
  size_t entries = 0;  // files and folders in the package
  std::filesystem::path package;
  std::string note;  // a line for the user (no or unpacked asset bundles), or empty
};

class ContentPackager {
 public:
  static constexpr std::string_view kScriptFolder = "Lua";
  static constexpr std::string_view kAssetFolder = "Resources";
  static constexpr std::string_view kBundleList = "bundles.json";

  // Packs the asset bundles that `source` (DIR/Resources) lists into `stage` (the package root to
  // be); returns how many. reelpack passes AssetBundlePacker; without a step the list is noted.
  using AssetBundleStep = std::function<size_t(const std::filesystem::path& source, const std::filesystem::path& stage)>;

  explicit ContentPackager(ScriptPacker scripts, AssetBundleStep assetBundles = {})
      : scripts_(std::move(scripts)), assetBundles_(std::move(assetBundles)) {}

  ContentPackResult Pack(const std::filesystem::path& source, const std::filesystem::path& streaming) const;

  // Zips every file and folder under `root` into `zipPath` (deterministic bytes, written through
  // a temporary file); returns the number of entries.
  static size_t WritePackage(const std::filesystem::path& root, const std::filesystem::path& zipPath);

 private:
  ScriptPacker scripts_;
  AssetBundleStep assetBundles_;
};

}  // namespace content
