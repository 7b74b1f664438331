#include "engine/anim/AnimationTypes.h"

#include <filesystem>

#include "engine/Debug.h"
#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& registry) {
  const std::string animator(Animator::kTypeName);
  registry.Register<Animator>(animator, "Behaviour");
  AddFields(registry, animator, Animator::Fields());

  using spine::SkeletonAnimation;
  const std::string skeleton(SkeletonAnimation::kTypeName);
  registry.Register<SkeletonAnimation>(skeleton, "Behaviour");
  AddFields(registry, skeleton, SkeletonAnimation::Fields());
}

std::shared_ptr<Object> MakeAnimationAsset(std::string_view fileName, std::string_view bytes, bool& handled) {
  namespace fs = std::filesystem;
  const fs::path path{std::string(fileName)};
  const std::string ext = path.extension().string(), stem = path.stem().string();
  handled = true;
  if (ext == AnimatorController::kFileExtension) {
    try {
      return AnimatorController::Parse(bytes, stem);
    } catch (const AnimatorControllerFormatError& e) {
      Debug::LogError("AnimatorController '" + std::string(fileName) + "': " + e.what());
      return nullptr;
    }
  }
  if (ext == spine::SkeletonDataAsset::kFileExtension) {
    try {
      return spine::SkeletonDataAsset::Parse(bytes, stem);
    } catch (const spine::SkeletonDataFormatError& e) {
      Debug::LogError("SkeletonDataAsset '" + std::string(fileName) + "': " + e.what());
      return nullptr;
    }
  }
  handled = false;
  return nullptr;
}

}  // namespace engine
