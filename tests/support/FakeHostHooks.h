#pragma once
// Fakes for what the core reaches through its hooks: device services with an in-memory keychain
// item, and a bundle manager, prefab loader, loading panel and content loader that record each
// call as one line. HookScope installs them for a test and empties every slot afterwards.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/utility/DeviceServices.h"
#include "core/utility/HostHooks.h"

namespace reelhost::test {

class FakeDeviceServices : public core::DeviceServices {
 public:
  std::optional<std::string> keychain;
  std::optional<std::string> bundleVersion;
  std::map<std::string, std::string> plist;
  std::vector<std::string> calls;  // "load", "delete", "save <value>", "share <text>|<url>|<image>"

  std::optional<std::string> KeychainLoadValue() override {
    calls.push_back("load");
    return keychain && !keychain->empty() ? keychain : std::nullopt;
  }
  void KeychainSaveValue(std::string_view value) override {
    calls.push_back("save " + std::string(value));
    if (!value.empty()) keychain = std::string(value);
  }
  void KeychainDeleteValue() override {
    calls.push_back("delete");
    keychain.reset();
  }
  std::optional<std::string> GetBundleVersion() override {
    return bundleVersion && !bundleVersion->empty() ? bundleVersion : std::nullopt;
  }
  std::optional<std::string> GetInfoPlistValue(std::string_view key) override {
    auto it = plist.find(std::string(key));
    return it == plist.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void ShareContent(std::string_view text, std::string_view url, std::string_view image) override {
    calls.push_back("share " + std::string(text) + "|" + std::string(url) + "|" + std::string(image));
  }
};

struct FakeManagers : core::BundleShortcuts, core::PrefabCleanup, core::LoadingPanelControl, core::ContentAssetLoader {
  std::vector<std::string> calls;
  std::vector<std::function<void()>> pendingLoads;  // LoadBundle callbacks, run by FinishLoads
  std::shared_ptr<engine::Object> asset;                // what the content loader hands out

  void ResetAsync() override { calls.push_back("ResetAsync"); }
  void Reset() override { calls.push_back("Reset"); }
  void EmptyHook() override { calls.push_back("EmptyHook"); }
  void UnloadPackage(std::string_view folder) override { calls.push_back("UnloadPackage " + std::string(folder)); }
  void SetKeepList(const std::vector<std::string>& names) override {
    std::string line = "SetKeepList";
    for (const auto& n : names) line += " " + n;
    calls.push_back(line);
  }
  void LoadBundle(std::string_view name, std::function<void()> loaded) override {
    calls.push_back("LoadBundle " + std::string(name) + (loaded ? " +callback" : ""));
    if (loaded) pendingLoads.push_back(std::move(loaded));
  }
  void ReleaseBundle(std::string_view name) override { calls.push_back("ReleaseBundle " + std::string(name)); }
  void StartCleanup() override { calls.push_back("StartCleanup"); }
  void SetVisible(bool visible) override { calls.push_back(std::string("SetVisible ") + (visible ? "true" : "false")); }
  void SetState(bool active, std::string_view trigger) override {
    calls.push_back(std::string("SetState ") + (active ? "true " : "false ") + std::string(trigger));
  }
  std::shared_ptr<engine::Object> LoadAsset(std::string_view path) override {
    calls.push_back("LoadAsset " + std::string(path));
    return asset;
  }
  void LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done) override {
    calls.push_back("LoadAssetAsync " + std::string(path));
    done(asset);
  }

  void FinishLoads() {
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (auto& f : loads) f();
  }
  std::string Calls() const {
    std::string out;
    for (const auto& c : calls) out += (out.empty() ? "" : ",") + c;
    return out;
  }
};

// Empties every hook slot and the device services at the start and at the end of a scope.
struct HookScope {
  HookScope() { Clear(); }
  ~HookScope() { Clear(); }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;
  static void Clear() {
    using H = core::HostHooks;
    H::bundleManager.Reset();
    H::prefabLoader.Reset();
    H::loadingPanel.Reset();
    H::contentLoader.Reset();
    H::httpMessageClient.Reset();
    H::connectionHub.Reset();
    H::gameAudio.Reset();
    H::deviceServices.Reset();
  }
  // Every slot of the content side answers with the fake.
  static void FillWith(FakeManagers& fake) {
    using H = core::HostHooks;
    H::bundleManager.Install([&fake]() -> core::BundleShortcuts* { return &fake; });
    H::prefabLoader.Install([&fake]() -> core::PrefabCleanup* { return &fake; });
    H::loadingPanel.Install([&fake]() -> core::LoadingPanelControl* { return &fake; });
    H::contentLoader.Install([&fake]() -> core::ContentAssetLoader* { return &fake; });
  }
};

}  // namespace reelhost::test
