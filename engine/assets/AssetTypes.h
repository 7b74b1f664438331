#pragma once
// Builds an asset from a bundle entry by its indexed type: the bundle manifest, prefabs and
// sprites by type; anything else by its file name (pictures become Texture2D, the rest TextAsset).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

// Null when the bytes do not make an asset of that type (the reason goes to the error log).
std::shared_ptr<Object> MakeTypedAsset(std::string_view type, std::string_view fileName, std::string bytes);

}  // namespace engine
