#pragma once
// Registers the animation components by name with the fields prefabs set: Animator
// (runtimeAnimatorController: a ".controller" asset; speed) and the skeletal runtime's
// SkeletonAnimation (skeletonDataAsset: a ".skeleton" asset; AnimationName, loop, timeScale).
// Also builds those two assets from their files (MakeAnimationAsset).
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Object;
class TypeRegistry;

void RegisterAnimationTypes(TypeRegistry& registry);

// The controller or skeleton data of a file by its extension; null for other files (and for a
// file that does not parse: one error line). `handled` says whether the extension was one of them.
std::shared_ptr<Object> MakeAnimationAsset(std::string_view fileName, std::string_view bytes, bool& handled);

}  // namespace engine
