/*
 * Settles on a skeleton and animation name when waking, plays that pair when starting, and lets
 * callers switch animation later through Play.
 */
#include "ui/animation/SpineAnimationPlayer.h"

#include "engine/GameObject.h"

namespace ui {

using engine::spine::SkeletonAnimation;

void SpineAnimationPlayer::Awake() {
  if (!Skeleton) Skeleton = gameObject()->GetComponent<SkeletonAnimation>();
  // Follows the lookup above so that a skeleton found there can supply the name.
  if (AnimationName.empty() && Skeleton) AnimationName = Skeleton->AnimationName;
}

void SpineAnimationPlayer::Start() {
  if (!Skeleton || AnimationName.empty()) return;
  auto* state = Skeleton->state();
  if (!state) return;  // no skeleton data: nothing to play
  // Clearing a track leaves the bones where they were, so the setup pose must be restored as well.
  state->ClearTrack(0);
  Skeleton->skeleton()->SetToSetupPose();
  state->SetAnimation(0, AnimationName, Loop)->ResetRotationDirections();
}

std::shared_ptr<engine::spine::TrackEntry> SpineAnimationPlayer::Play(int track, std::string_view name, bool loop) {
  auto* state = Skeleton->state();  // a missing skeleton throws here
  if (!state) throw engine::MissingReferenceError("SpineAnimationPlayer: the skeleton has no skeleton data");
  state->ClearTracks();
  Skeleton->skeleton()->SetToSetupPose();
  return state->SetAnimation(track, name, loop);
}

}  // namespace ui
