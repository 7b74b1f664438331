#pragma once
// Plays a named animation of a skeleton (the skeletal runtime's SkeletonAnimation). On waking it
// takes the skeleton on its own object when none is set, and the skeleton's own start
// animation when AnimationName is empty; when it starts it plays AnimationName from the setup
// pose on track 0. Play starts another animation on any track after clearing every track.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace ui {

class SpineAnimationPlayer : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "SpineAnimationPlayer";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::spine::SkeletonAnimation> Skeleton;
  std::string AnimationName;
  bool Loop = false;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Skeleton", &SpineAnimationPlayer::Skeleton),
                Field("AnimationName", &SpineAnimationPlayer::AnimationName),
                Field("Loop", &SpineAnimationPlayer::Loop));
  }

  // Clears all tracks, resets the skeleton to its setup pose and plays `name` on `track`.
  // Throws engine::spine::AnimationNotFoundError for a name the skeleton does not have, and
  // engine::MissingReferenceError without a skeleton (or one without skeleton data).
  std::shared_ptr<engine::spine::TrackEntry> Play(int track, std::string_view name, bool loop);

  void Awake() override;
  void Start() override;
};

}  // namespace ui
