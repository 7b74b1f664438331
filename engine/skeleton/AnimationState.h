#pragma once
// The skeletal-animation runtime's animation state (Spine's AnimationState): tracks, each
// playing one animation (a TrackEntry) with a queue of animations to follow it. Time moves on
// in Update(delta × TimeScale × the entry's TimeScale); Apply poses the skeleton.
//
// Callbacks (the entry's own, then the state's): Start when an entry begins playing; Event for
// each of the animation's events its time passes (again on every loop); Complete each time a
// loop ends (once for an animation that does not loop, which then holds its last pose until it
// is replaced or cleared); End when the entry is replaced or cleared. They run after the update
// (or the call) that caused them, in order, so a callback may set new animations.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonDataAsset.h"

namespace engine::spine {

// SetAnimation or AddAnimation with a name that the skeleton data does not have (the runtime's
// argument error, naming the animation).
class AnimationNotFoundError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class AnimationState;
class Skeleton;
class TrackEntry;

struct Event {
  const EventData* data = nullptr;
  float time = 0;
};

using TrackEntryDelegate = std::function<void(TrackEntry&)>;
using TrackEntryEventDelegate = std::function<void(TrackEntry&, const Event&)>;

class TrackEntry {
 public:
  const Animation& animation() const { return *animation_; }
  int TrackIndex() const { return track_; }
  bool Loop = false;
  float TimeScale = 1;
  // Seconds to wait before this queued entry plays (from when it was queued behind another).
  float Delay = 0;
  float TrackTime() const { return static_cast<float>(trackTime_); }
  // Where the animation is: the track time, wrapped for a loop, held at the end otherwise.
  float AnimationTime() const;
  bool IsComplete() const { return completed_ > 0; }
  // Resets the memory of which way rotations turned while mixing; the stand-in does not mix,
  // so an entry always starts with none.
  void ResetRotationDirections() {}

  TrackEntryDelegate Start, End, Complete;
  TrackEntryEventDelegate EventFired;

 private:
  friend class AnimationState;
  std::shared_ptr<const Animation> animation_;
  int track_ = 0;
  double trackTime_ = 0;
  int completed_ = 0;
  bool ended_ = false;
  std::shared_ptr<TrackEntry> next_;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonDataAsset> data);

  // Plays the animation on the track at once; the entry that played there ends, the queue is
  // dropped. Throws AnimationNotFoundError.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
  // Queues the animation behind the track's last entry: it plays `delay` seconds after that
  // entry began, or, with a delay of 0 or less, when its animation's duration (plus delay) has
  // played. On an empty track it plays after the delay. Throws AnimationNotFoundError.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view name, bool loop, float delay);
  void ClearTrack(int track);
  void ClearTracks();
  // The entry playing on the track, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  int TrackCount() const { return static_cast<int>(tracks_.size()); }

  void Update(float delta);
  void Apply(Skeleton& skeleton) const;

  float TimeScale = 1;
  TrackEntryDelegate Start, End, Complete;
  TrackEntryEventDelegate EventFired;

 private:
  struct Pending {
    std::shared_ptr<TrackEntry> entry;
    enum Kind { Start, End, Complete, Event } kind;
    spine::Event event;
  };
  std::shared_ptr<const Animation> Find(std::string_view name) const;
  std::shared_ptr<TrackEntry> Make(int track, std::string_view name, bool loop);
  void Begin(int track, std::shared_ptr<TrackEntry> entry);  // replaces the current entry
  void EndEntry(const std::shared_ptr<TrackEntry>& entry);
  void Play(const std::shared_ptr<TrackEntry>& entry, double from, double to);
  void Drain();

  std::shared_ptr<const SkeletonDataAsset> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  std::vector<Pending> queue_;
  bool draining_ = false;
};

// The skeleton's pose as the stand-in keeps it: which animation, at which time, each track
// last applied (none in the setup pose).
class Skeleton {
 public:
  struct TrackPose {
    std::string animation;
    float time = 0;
  };
  explicit Skeleton(std::shared_ptr<const SkeletonDataAsset> data) : data_(std::move(data)) {}
  const SkeletonDataAsset& data() const { return *data_; }
  void SetToSetupPose() { pose.clear(); }
  std::vector<TrackPose> pose;  // by track index

 private:
  std::shared_ptr<const SkeletonDataAsset> data_;
};

}  // namespace engine::spine
