#pragma once
// A small bundle graph on disk for the bundle manager and the prefab loader: a package root with
// a manifest bundle, bundles a -> d, b -> d, solo, and a package folder pkg_extra under the
// persistent root whose bundle p needs d. A player on the manual clock at 8 frames a second (so
// game times are exact in single precision) with a BundleManager on a bootstrap object.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/bundles/BundleManager.h"
#include "core/files/GameUtility.h"
#include "core/settings/BuildFlags.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

namespace reelhost::test {

namespace fs = std::filesystem;

inline engine::PlayerConfig BundlePlayerConfig(const TempDir& dir) {
  engine::PlayerConfig config;
  config.manualClock = true;
  auto& a = config.application;
  a.platform = engine::RuntimePlatform::IPhonePlayer;
  a.dataPath = (dir.path / "data").string();
  a.streamingAssetsPath = (dir.path / "package").string();
  a.temporaryCachePath = (dir.path / "cache").string();
  a.persistentDataPath = (dir.path / "persistent").string();
  for (auto* p : {&a.dataPath, &a.streamingAssetsPath, &a.temporaryCachePath, &a.persistentDataPath})
    fs::create_directories(*p);
  return config;
}

class BundleFixture : public ::testing::Test {
 public:
  using Manifest = std::map<std::string, std::vector<std::string>, std::less<>>;

  BundleFixture() : player(BundlePlayerConfig(dir)) {
    player.application().targetFrameRate = 8;
    engine::Debug::SetLogHandler(log);
    core::BuildFlags::ResourcesMode = false;
    core::GameUtility::SetPackageRoot(std::nullopt);
  }
  ~BundleFixture() override {
    for (auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
    engine::Debug::SetLogHandler(nullptr);
    core::BuildFlags::ResourcesMode = false;
  }

  std::string PackageRoot() const { return player.TryInstance()->application().streamingAssetsPath; }
  std::string PersistentRoot() const { return core::GameUtility::PersistentRoot(); }

  static void WriteBundle(const std::string& path, std::vector<engine::BundleAsset> assets) {
    fs::create_directories(fs::path(path).parent_path());
    engine::WriteAssetBundle(path, assets);
  }
  static void WriteManifest(const std::string& path, Manifest deps) {
    engine::AssetBundleManifest m(std::move(deps));
    WriteBundle(path, {{"AssetBundleManifest", "AssetBundleManifest", m.ToJson()}});
  }
  // The graph: a -> d, b -> d, solo; pkg_extra/p -> d.
  void WriteGraph() {
    for (std::string n : {"a", "b", "d", "solo"})
      WriteBundle(PackageRoot() + "/" + n + ".bundle", {{n + ".txt", "TextAsset", "text of " + n}});
    WriteManifest(PackageRoot() + "/manifest.bundle",
                  {{"a.bundle", {"d.bundle"}}, {"b.bundle", {"d.bundle"}}, {"d.bundle", {}}, {"solo.bundle", {}}});
    const std::string pkg = PersistentRoot() + "/pkg_extra";
    WriteBundle(pkg + "/p.bundle", {{"p.txt", "TextAsset", "text of p"}});
    WriteManifest(pkg + "/manifest.bundle", {{"@pk/pkg_extra/p.bundle", {"d.bundle"}}});
  }
  // Adds the manager (its Awake reads the manifests).
  content::BundleManager& AddManager() {
    if (!boot) boot = engine::GameObject::New("boot");
    manager = boot->AddComponent<content::BundleManager>();
    return *manager;
  }
  // Steps frames until done() (worker opens need real time) or a bound.
  template <class Done>
  bool RunUntil(Done done, int maxFrames = 4000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      player.Step();
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) player.Step();
  }
  bool QueueIdle() const { return manager->QueueLength() == 0; }
  int32_t Count(std::string_view name) const {
    auto r = manager->FindRecord(name);
    return r ? r->RefCount : -1;
  }
  bool InReleased(std::string_view name) const {
    for (auto& r : manager->Released())
      if (r->Name == name) return true;
    return false;
  }

  TempDir dir;
  engine::Player player;
  std::shared_ptr<CaptureLog> log = std::make_shared<CaptureLog>();
  engine::Ref<engine::GameObject> boot;
  engine::Ref<content::BundleManager> manager;
};

}  // namespace reelhost::test
