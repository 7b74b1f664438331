// Opening a bundle with 3 dependencies through the bundle manager and instantiating its
// 50-object prefab (whose objects use sprites from the dependencies), beside the floor: the same
// four files read plainly with libzip and the prefab's JSON parsed with nlohmann-json. The
// asynchronous form opens one bundle a frame (about 6 frames on the manual clock, counted).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "content/bundles/BundleManager.h"
#include "core/settings/BuildFlags.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"

namespace {

namespace fs = std::filesystem;

std::string PrefabText() {
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < 49; ++i)
    children.push_back({{"name", "Cell" + std::to_string(i)},
                        {"position", {i, 0, 0}},
                        {"components", {{{"type", "Image"}, {"fields", {{"sprite", {{"asset", "dep" + std::to_string(i % 3) + "/icon.png"}}}}}}}}});
  nlohmann::json root = {{"name", "Grid"}, {"components", nlohmann::json::array()}, {"children", children}};
  return root.dump();
}

struct Content {
  fs::path root;
  Content() {
    char pattern[] = "/tmp/reelhost-bench-XXXXXX";
    root = mkdtemp(pattern);
    const std::string png = engine::Texture2D(4, 4).EncodeToPNG();
    for (int i = 0; i < 3; ++i)
      engine::WriteAssetBundle((root / ("dep" + std::to_string(i) + ".bundle")).string(),
                               {{"dep" + std::to_string(i) + "/icon.png", "Sprite", png}});
    engine::WriteAssetBundle((root / "grid.bundle").string(), {{"grid/Grid.prefab", "Prefab", PrefabText()}});
    engine::AssetBundleManifest manifest({{"grid.bundle", {"dep0.bundle", "dep1.bundle", "dep2.bundle"}},
                                          {"dep0.bundle", {}}, {"dep1.bundle", {}}, {"dep2.bundle", {}}});
    engine::WriteAssetBundle((root / "manifest.bundle").string(),
                             {{"AssetBundleManifest", "AssetBundleManifest", manifest.ToJson()}});
  }
  ~Content() { fs::remove_all(root); }
};

// The manager logs every open; the measurement leaves the lines out.
class QuietLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

engine::PlayerConfig Config(const Content& c) {
  engine::Debug::SetLogHandler(std::make_shared<QuietLog>());
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::IPhonePlayer;
  config.application.streamingAssetsPath = c.root.string();
  config.application.temporaryCachePath = (c.root / "cache").string();
  config.application.persistentDataPath = (c.root / "persistent").string();
  return config;
}

void BM_BundleManagerSyncOpenAndInstantiate(benchmark::State& state) {
  Content content;
  engine::Player player(Config(content));
  core::BuildFlags::ResourcesMode = false;
  auto manager = engine::GameObject::New("boot")->AddComponent<content::BundleManager>();
  for (auto _ : state) {
    auto record = manager->LoadBundleSync("grid.bundle");
    auto prefab = record ? record->Bundle->LoadAsset<engine::Prefab>("grid") : nullptr;
    if (!prefab) {
      state.SkipWithError("the prefab did not load");
      break;
    }
    auto go = engine::Instantiate(prefab);
    if (go->transform()->childCount() != 49 || !go->transform()->GetChild(48)->gameObject()->GetComponent<engine::Image>()->sprite) {
      state.SkipWithError("the instance is incomplete");
      break;
    }
    engine::Object::DestroyImmediate(go.get());
    manager->Reset();  // closes the four bundles again
  }
}
BENCHMARK(BM_BundleManagerSyncOpenAndInstantiate)->Unit(benchmark::kMicrosecond);

void BM_BundleManagerAsyncOpenAndInstantiate(benchmark::State& state) {
  Content content;
  engine::Player player(Config(content));
  core::BuildFlags::ResourcesMode = false;
  auto manager = engine::GameObject::New("boot")->AddComponent<content::BundleManager>();
  int64_t frames = 0;
  for (auto _ : state) {
    std::shared_ptr<content::BundleRecord> got;
    bool called = false;
    manager->LoadBundle("grid.bundle", [&](auto r) { called = true; got = r; });
    while (!called || manager->QueueLength()) {
      player.Step();
      ++frames;
      if (!called) std::this_thread::sleep_for(std::chrono::microseconds(50));  // let the worker open
    }
    std::shared_ptr<engine::Prefab> prefab;
    bool loaded = false;
    if (got)
      got->LoadAssetsAsync<engine::Prefab>({"grid"}, [&](const auto& assets) {
        loaded = true;
        if (!assets.empty()) prefab = assets.front();
      });
    while (got && !loaded) {
      player.Step();
      ++frames;
    }
    if (!prefab) {
      state.SkipWithError("the prefab did not load");
      break;
    }
    auto go = engine::Instantiate(prefab);
    if (go->transform()->childCount() != 49) {
      state.SkipWithError("the instance is incomplete");
      break;
    }
    engine::Object::DestroyImmediate(go.get());
    manager->Reset();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BundleManagerAsyncOpenAndInstantiate)->Unit(benchmark::kMicrosecond);

std::string ReadEntry(zip_t* zip, const char* name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, name, 0, &st) != 0) return {};
  std::string out(st.size, '\0');
  zip_file_t* f = zip_fopen(zip, name, 0);
  if (!f) return {};
  zip_fread(f, out.data(), out.size());
  zip_fclose(f);
  return out;
}

void BM_PlainLibzipAndJson(benchmark::State& state) {
  Content content;
  for (auto _ : state) {
    size_t bytes = 0;
    nlohmann::json prefab;
    for (const char* name : {"manifest.bundle", "dep0.bundle", "dep1.bundle", "dep2.bundle", "grid.bundle"}) {
      int error = 0;
      zip_t* zip = zip_open((content.root / name).string().c_str(), ZIP_RDONLY, &error);
      if (!zip) {
        state.SkipWithError("a bundle did not open");
        return;
      }
      std::string index = ReadEntry(zip, "__index__");
      std::string asset = ReadEntry(zip, "assets/0");
      bytes += index.size() + asset.size();
      if (std::string_view(name) == "grid.bundle") prefab = nlohmann::json::parse(asset);
      zip_discard(zip);
    }
    if (prefab["children"].size() != 49) {
      state.SkipWithError("the prefab did not parse");
      break;
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlainLibzipAndJson)->Unit(benchmark::kMicrosecond);

}  // namespace
