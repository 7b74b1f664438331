// Opening a bundle with 3 dependencies through the bundle manager and instantiating its
// 50-object prefab (whose objects use sprites from the dependencies), beside the same work written
// plainly: the five files opened with libzip, their indexes and the manifest read, the three
// pictures decoded with libpng, the prefab's JSON parsed with nlohmann-json and 50 plain C++
// objects built with the same fields. Both sides check every object they made. The asynchronous
// form opens one bundle a frame (about 6 frames on the manual clock, counted).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <png.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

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

constexpr int kCells = 49;  // children of the prefab's root
int PictureWidth(int dependency) { return 4 + dependency; }

std::string PrefabText() {
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < kCells; ++i)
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
    for (int i = 0; i < 3; ++i)  // the pictures' widths tell the dependencies apart
      engine::WriteAssetBundle((root / ("dep" + std::to_string(i) + ".bundle")).string(),
                               {{"dep" + std::to_string(i) + "/icon.png", "Sprite", engine::Texture2D(PictureWidth(i), 4).EncodeToPNG()}});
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

// Every cell has its name, position and the sprite of its dependency.
bool IsWholeInstance(engine::GameObject& go) {
  auto root = go.transform();
  if (go.name() != "Grid(Clone)" || root->childCount() != kCells) return false;
  for (int i = 0; i < kCells; ++i) {
    auto cell = root->GetChild(i)->gameObject();
    auto image = cell->GetComponent<engine::Image>();
    if (cell->name() != "Cell" + std::to_string(i) || !(cell->transform()->localPosition() == engine::Vector3{float(i), 0, 0}) ||
        !image || !image->sprite || !image->sprite->texture() || image->sprite->texture()->width() != PictureWidth(i % 3) ||
        image->sprite->texture()->height() != 4)
      return false;
  }
  return true;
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
    if (!IsWholeInstance(*go)) {
      state.SkipWithError("the instance is not the prefab's");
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
    if (!IsWholeInstance(*go)) {
      state.SkipWithError("the instance is not the prefab's");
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

// The plain side's objects: what a C++ program would hold for the same prefab.
struct PlainPicture {
  std::string name;
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

struct PlainImage {
  std::shared_ptr<PlainPicture> sprite;
  bool enabled = true;
};

struct PlainObject {
  std::string name;
  bool active = true;
  float position[3] = {0, 0, 0}, rotation[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  std::vector<PlainImage> images;
  PlainObject* parent = nullptr;
  std::vector<std::unique_ptr<PlainObject>> children;
};

std::shared_ptr<PlainPicture> DecodePng(const std::string& name, const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  image.format = PNG_FORMAT_RGBA;
  auto picture = std::make_shared<PlainPicture>();
  picture->name = name;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) return nullptr;
  return picture;
}

void ReadFloats(const nlohmann::json& node, const char* key, float (&out)[3]) {
  if (auto it = node.find(key); it != node.end() && it->is_array() && it->size() == 3)
    for (size_t i = 0; i < 3; ++i) out[i] = (*it)[i].get<float>();
}

std::unique_ptr<PlainObject> BuildPlain(const nlohmann::json& node, PlainObject* parent,
                                        const std::map<std::string, std::shared_ptr<PlainPicture>>& pictures) {
  auto object = std::make_unique<PlainObject>();
  object->parent = parent;
  if (auto it = node.find("name"); it != node.end()) object->name = it->get<std::string>();
  if (auto it = node.find("active"); it != node.end()) object->active = it->get<bool>();
  ReadFloats(node, "position", object->position);
  ReadFloats(node, "rotation", object->rotation);
  ReadFloats(node, "scale", object->scale);
  for (const auto& c : node.value("components", nlohmann::json::array())) {
    if (c.value("type", "") != "Image") continue;
    PlainImage image;
    if (auto f = c.find("fields"); f != c.end())
      if (auto sprite = f->find("sprite"); sprite != f->end())
        if (auto at = pictures.find(sprite->value("asset", "")); at != pictures.end()) image.sprite = at->second;
    object->images.push_back(std::move(image));
  }
  for (const auto& child : node.value("children", nlohmann::json::array()))
    object->children.push_back(BuildPlain(child, object.get(), pictures));
  return object;
}

bool IsWholePlain(const PlainObject& root) {
  if (root.name != "Grid" || root.children.size() != kCells) return false;
  for (int i = 0; i < kCells; ++i) {
    const PlainObject& cell = *root.children[static_cast<size_t>(i)];
    if (cell.name != "Cell" + std::to_string(i) || cell.parent != &root || cell.position[0] != float(i) ||
        cell.images.size() != 1 || !cell.images[0].sprite || cell.images[0].sprite->width != PictureWidth(i % 3) ||
        cell.images[0].sprite->height != 4)
      return false;
  }
  return true;
}

void BM_PlainLibzipAndJson(benchmark::State& state) {
  Content content;
  for (auto _ : state) {
    std::map<std::string, std::shared_ptr<PlainPicture>> pictures;
    std::unique_ptr<PlainObject> root;
    size_t dependencies = 0;
    for (const char* name : {"manifest.bundle", "dep0.bundle", "dep1.bundle", "dep2.bundle", "grid.bundle"}) {
      int error = 0;
      zip_t* zip = zip_open((content.root / name).string().c_str(), ZIP_RDONLY, &error);
      if (!zip) {
        state.SkipWithError("a bundle did not open");
        return;
      }
      // The index: one "name<TAB>type<TAB>entry" line per asset.
      const std::string index = ReadEntry(zip, "__index__");
      std::map<std::string, std::pair<std::string, std::string>> entries;
      for (size_t at = 0; at < index.size();) {
        size_t end = index.find('\n', at);
        if (end == std::string::npos) end = index.size();
        const std::string_view line(index.data() + at, end - at);
        const size_t a = line.find('\t'), b = a == line.npos ? a : line.find('\t', a + 1);
        if (b != line.npos)
          entries[std::string(line.substr(0, a))] = {std::string(line.substr(a + 1, b - a - 1)), std::string(line.substr(b + 1))};
        at = end + 1;
      }
      for (const auto& [asset, entry] : entries) {
        const std::string bytes = ReadEntry(zip, entry.second.c_str());
        if (entry.first == "AssetBundleManifest") {
          const auto manifest = nlohmann::json::parse(bytes);
          dependencies = manifest["bundles"]["grid.bundle"].get<std::vector<std::string>>().size();
        } else if (entry.first == "Sprite") {
          pictures[asset] = DecodePng(asset, bytes);
        } else if (entry.first == "Prefab") {
          root = BuildPlain(nlohmann::json::parse(bytes), nullptr, pictures);
        }
      }
      zip_discard(zip);
    }
    if (dependencies != 3 || !root || !IsWholePlain(*root)) {
      state.SkipWithError("the plain objects are not the prefab's");
      break;
    }
    benchmark::DoNotOptimize(root.get());
  }
}
BENCHMARK(BM_PlainLibzipAndJson)->Unit(benchmark::kMicrosecond);

}  // namespace
