#pragma once
// The manifest asset of a set of asset bundles: every bundle's name with the bundles it needs
// directly. Stored in the manifest bundle as a JSON object {"bundles": {name: [dependency, ...]}}
// under the asset type "AssetBundleManifest". The all-dependencies query is transitive and
// deterministic: dependencies of dependencies come first, each name once, in listed order.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

// The manifest text is not JSON or not of the manifest's shape.
class ManifestFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetBundleManifest : public Object {
 public:
  static constexpr std::string_view kTypeName = "AssetBundleManifest";
  std::string_view TypeName() const override { return kTypeName; }

  explicit AssetBundleManifest(std::map<std::string, std::vector<std::string>, std::less<>> direct,
                               std::string name = "AssetBundleManifest");
  // Throws ManifestFormatError.
  static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json, std::string name = "AssetBundleManifest");
  // The manifest's JSON text, sorted by bundle name (the same text for the same manifest).
  std::string ToJson() const;

  // Every bundle name, sorted.
  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Transitive; the bundle itself is never in the list, even when a cycle leads back to it.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> direct_;
};

}  // namespace engine
