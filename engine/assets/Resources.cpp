#include "engine/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool ReadFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}
}  // namespace

std::shared_ptr<Object> MakeAsset(std::string_view fileName, std::string bytes) {
  std::string ext = Lower(fs::path(fileName).extension().string());
  std::string stem = fs::path(fileName).stem().string();
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
    auto tex = std::make_shared<Texture2D>(2, 2, stem);
    if (tex->LoadImage(bytes)) return tex;
    return nullptr;
  }
  if (ext == ".wav" || ext == ".ogg") {
    try {
      return AudioClip::Decode(bytes, stem);
    } catch (const AudioClipDecodeError& e) {
      Debug::LogError("AudioClip '" + std::string(fileName) + "': " + e.what());
      return nullptr;
    }
  }
  bool animation = false;
  if (auto asset = MakeAnimationAsset(fileName, bytes, animation); animation) return asset;
  if (ext == ".prefab") {
    try {
      return Prefab::Parse(bytes, stem);
    } catch (const PrefabFormatError& e) {
      Debug::LogError("Prefab '" + stem + "': " + e.what());
      return nullptr;
    }
  }
  return std::make_shared<TextAsset>(stem, std::move(bytes));
}

std::shared_ptr<Object> Resources::Load(std::string_view path) {
  if (path.empty() || path.find("..") != std::string_view::npos) return nullptr;
  fs::path root = fs::path(Application::dataPath()) / "Resources";
  fs::path wanted = root / fs::path(path);
  fs::path dir = wanted.parent_path();
  std::string stem = wanted.filename().string();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return nullptr;
  // The first file (in name order) whose name without its last extension is the wanted name.
  std::vector<fs::path> matches;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().stem().string() == stem) matches.push_back(entry.path());
  if (matches.empty()) return nullptr;
  std::sort(matches.begin(), matches.end());
  std::string bytes;
  if (!ReadFile(matches.front(), bytes)) return nullptr;
  auto asset = MakeAsset(matches.front().filename().string(), std::move(bytes));
  if (asset) asset->SetName(stem);
  return asset;
}

void Resources::UnloadAsset(Object* asset) { Object::DestroyImmediate(asset); }

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  // The sweep runs at the start of the next frame, as the engine's runs after the current one.
  Player::Instance().AddFramePoller([op] {
    // Freeing a prefab can leave its assets unused: sweep until nothing more goes.
    for (int pass = 0; pass < 8; ++pass) {
      size_t freed = 0;
      for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) freed += bundle->UnloadUnusedAssets();
      if (!freed) break;
    }
    op->Complete();
    return true;
  });
  return op;
}

}  // namespace engine
