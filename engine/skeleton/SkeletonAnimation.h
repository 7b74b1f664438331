#pragma once
// SkeletonAnimation: the skeletal-animation runtime's component (Spine's). It carries a skeleton
// made from its skeleton data and an AnimationState that its frame update advances on game time
// (Time.deltaTime × timeScale) and applies to the skeleton. When it is set up (on waking, or on
// first use of skeleton or AnimationState) it plays AnimationName on track 0 with `loop`, when
// that is set; a name the data does not have is one error line.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonDataAsset.h"

namespace engine::spine {

class SkeletonAnimation : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "SkeletonAnimation";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
  std::string AnimationName;  // the start animation
  bool loop = false;
  float timeScale = 1;
  // Serialised: what prefabs set and scripts read and write by these names (the data asset is
  // no type scripts hold).
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset).PrefabOnly(),
                Field("AnimationName", &SkeletonAnimation::AnimationName), Field("loop", &SkeletonAnimation::loop),
                Field("timeScale", &SkeletonAnimation::timeScale));
  }

  // Makes the skeleton and the animation state from the data (again with overwrite, or when the
  // data changed); false without data.
  bool Initialize(bool overwrite = false);
  bool valid() const { return state_ != nullptr; }
  // Null without data.
  Skeleton* skeleton();
  AnimationState* state();

  void Awake() override { Initialize(false); }
  void Update() override;

 private:
  std::shared_ptr<SkeletonDataAsset> madeFrom_;
  std::shared_ptr<Skeleton> skeleton_;  // shared: a callback may set the component up again
  std::shared_ptr<AnimationState> state_;
};

}  // namespace engine::spine
