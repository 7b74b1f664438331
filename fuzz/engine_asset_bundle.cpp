// An asset bundle file on any bytes, as the bundle manager reads it: the zip, its index, every
// entry read as text, and the manifest asset with every bundle's dependencies. Any input gives a
// bundle or null (with an error line), a manifest or null; never a crash, a hang or a large
// allocation. Entries whose names make them pictures, sounds, prefabs or animation assets are left
// to the targets of those readers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/Debug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"

namespace {

class QuietLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool DecodedElsewhere(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view ext : {".png", ".jpg", ".jpeg", ".wav", ".ogg", ".prefab", ".controller", ".skeleton"})
    if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return true;
  return false;
}

void CheckManifest(const engine::AssetBundleManifest& manifest) {
  const auto bundles = manifest.GetAllAssetBundles();
  for (const std::string& bundle : bundles) {
    const auto all = manifest.GetAllDependencies(bundle);
    const std::set<std::string> unique(all.begin(), all.end());
    Check(unique.size() == all.size());        // each name once
    Check(unique.count(bundle) == 0);          // never the bundle itself
    for (const std::string& dep : manifest.GetDirectDependencies(bundle))
      Check(dep == bundle || unique.count(dep) == 1);  // the direct ones are all there
  }
  // What it writes reads back as the same manifest.
  const std::string json = manifest.ToJson();
  Check(engine::AssetBundleManifest::Parse(json)->ToJson() == json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Debug::SetLogHandler(std::make_shared<QuietLog>());
    return true;
  }();
  (void)quiet;
  auto bundle = engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), "fuzzed");
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    Check(bundle->Contains(name));
    if (!DecodedElsewhere(name)) bundle->LoadAsset(name);
  }
  if (auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest")) CheckManifest(*manifest);
  bundle->Unload(true);
  return 0;
}
