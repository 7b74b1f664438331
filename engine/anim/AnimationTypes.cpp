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
  ComponentField controller;
  controller.name = "runtimeAnimatorController";
  controller.kind = FieldKind::AssetRef;
  controller.get = [](const Component& c) -> FieldValue {
    auto* a = dynamic_cast<const Animator*>(&c);
    return a ? FieldValue(std::static_pointer_cast<Object>(a->runtimeAnimatorController())) : FieldValue{};
  };
  controller.set = [](Component& c, const FieldValue& v) {
    auto* a = dynamic_cast<Animator*>(&c);
    if (!a) return;
    auto* o = std::get_if<std::shared_ptr<Object>>(&v);
    a->SetRuntimeAnimatorController(o ? std::dynamic_pointer_cast<AnimatorController>(*o) : nullptr);
  };
  registry.AddField(animator, std::move(controller));
  registry.AddField(animator, MakeField("speed", &Animator::speed));

  using spine::SkeletonAnimation;
  const std::string skeleton(SkeletonAnimation::kTypeName);
  registry.Register<SkeletonAnimation>(skeleton, "Behaviour");
  registry.AddField(skeleton, MakeField("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset));
  registry.AddField(skeleton, MakeField("AnimationName", &SkeletonAnimation::AnimationName));
  registry.AddField(skeleton, MakeField("loop", &SkeletonAnimation::loop));
  registry.AddField(skeleton, MakeField("timeScale", &SkeletonAnimation::timeScale));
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
