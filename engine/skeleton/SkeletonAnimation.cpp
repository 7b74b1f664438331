#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine::spine {

bool SkeletonAnimation::Initialize(bool overwrite) {
  if (valid() && !overwrite && madeFrom_ == skeletonDataAsset) return true;
  state_.reset();
  skeleton_.reset();
  madeFrom_ = skeletonDataAsset;
  if (!skeletonDataAsset) return false;
  skeleton_ = std::make_shared<Skeleton>(skeletonDataAsset);
  state_ = std::make_shared<AnimationState>(skeletonDataAsset);
  if (!AnimationName.empty()) {
    try {
      state_->SetAnimation(0, AnimationName, loop);
    } catch (const AnimationNotFoundError& e) {
      auto go = gameObject().lock();
      Debug::LogError("SkeletonAnimation '" + (go ? go->name() : std::string()) + "': " + e.what(), this);
    }
  }
  return true;
}

Skeleton* SkeletonAnimation::skeleton() { return Initialize(false) ? skeleton_.get() : nullptr; }

AnimationState* SkeletonAnimation::state() { return Initialize(false) ? state_.get() : nullptr; }

void SkeletonAnimation::Update() {
  if (!Initialize(false)) return;
  auto state = state_;
  auto skeleton = skeleton_;
  state->Update(static_cast<float>(Time::deltaTime()) * timeScale);
  state->Apply(*skeleton);
}

}  // namespace engine::spine
