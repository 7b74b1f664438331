#include "engine/assets/AssetBundleManifest.h"

#include <nlohmann/json.hpp>

#include <set>

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::map<std::string, std::vector<std::string>, std::less<>> direct,
                                         std::string name)
    : Object(std::move(name)), direct_(std::move(direct)) {}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json, std::string name) {
  nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) throw ManifestFormatError("bundle manifest is not JSON");
  if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object())
    throw ManifestFormatError("bundle manifest has no \"bundles\" object");
  std::map<std::string, std::vector<std::string>, std::less<>> direct;
  for (auto& [bundle, deps] : doc["bundles"].items()) {
    if (!deps.is_array()) throw ManifestFormatError("dependencies of '" + bundle + "' are not a list");
    auto& list = direct[bundle];
    for (auto& d : deps) {
      if (!d.is_string()) throw ManifestFormatError("a dependency of '" + bundle + "' is not a text");
      list.push_back(d.get<std::string>());
    }
  }
  return std::make_shared<AssetBundleManifest>(std::move(direct), std::move(name));
}

std::string AssetBundleManifest::ToJson() const {
  nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
  for (auto& [bundle, deps] : direct_) bundles[bundle] = deps;
  nlohmann::ordered_json doc;
  doc["bundles"] = std::move(bundles);
  return doc.dump(2) + "\n";
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (auto& kv : direct_) out.push_back(kv.first);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  auto it = direct_.find(bundle);
  return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen{std::string(bundle)};
  // Depth first, a dependency's own dependencies before it; `seen` also ends cycles. An explicit
  // stack: a downloaded manifest's chain may be far longer than the thread's stack allows.
  struct Frame {
    const std::string* name;  // the dependency being walked; null for the bundle itself
    const std::vector<std::string>* deps;
    size_t next = 0;
  };
  auto depsOf = [&](std::string_view name) -> const std::vector<std::string>* {
    auto it = direct_.find(name);
    return it == direct_.end() ? nullptr : &it->second;
  };
  std::vector<Frame> stack{{nullptr, depsOf(bundle)}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.deps || top.next == top.deps->size()) {
      if (top.name) out.push_back(*top.name);
      stack.pop_back();
      continue;
    }
    const std::string& dep = (*top.deps)[top.next++];
    if (seen.insert(dep).second) stack.push_back({&dep, depsOf(dep)});
  }
  return out;
}

}  // namespace engine
