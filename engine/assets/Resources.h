#pragma once
// The engine's resources: files under <data path>/Resources, loaded by their path without the
// last extension ("Lua/Main.lua" is the file "Lua/Main.lua.bytes").
#include <memory>
#include <string>
#include <string_view>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"
#include "engine/assets/AssetCast.h"

namespace engine {

class Resources {
 public:
  // A TextAsset, a Texture2D for .png/.jpg/.jpeg files, an AudioClip for .wav/.ogg files, a
  // Prefab for .prefab files; null when there is no such file (or it does not decode: one error
  // line). Load<Sprite> gives a picture as a sprite of the whole of it.
  static std::shared_ptr<Object> Load(std::string_view path);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return AssetAs<T>(Load(path));
  }
  // Frees the asset's memory; handles to it read as null afterwards.
  static void UnloadAsset(Object* asset);
  // Destroys the assets that nothing but their bundle holds (except those marked
  // HideFlags::DontUnloadUnusedAsset); done at the next frame.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

// Builds an asset from a file's name and bytes: pictures become Texture2D, the rest TextAsset.
std::shared_ptr<Object> MakeAsset(std::string_view fileName, std::string bytes);

}  // namespace engine
