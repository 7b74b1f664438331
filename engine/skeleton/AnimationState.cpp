#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Debug.h"

namespace engine::spine {

float TrackEntry::AnimationTime() const {
  double d = animation_->duration, t = std::max(0.0, trackTime_);
  if (d <= 0) return 0;
  return static_cast<float>(Loop ? std::fmod(t, d) : std::min(t, d));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonDataAsset> data) : data_(std::move(data)) {}

// ---- tracks -----------------------------------------------------------------------------

std::shared_ptr<const Animation> AnimationState::Find(std::string_view name) const {
  auto a = data_ ? data_->Share(name) : nullptr;
  if (!a) throw AnimationNotFoundError("Animation not found: " + std::string(name));
  return a;
}

std::shared_ptr<TrackEntry> AnimationState::Make(int track, std::string_view name, bool loop) {
  if (track < 0) throw std::invalid_argument("track index must be 0 or more, not " + std::to_string(track));
  auto entry = std::make_shared<TrackEntry>();
  entry->animation_ = Find(name);
  entry->track_ = track;
  entry->Loop = loop;
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)];
}

void AnimationState::EndEntry(const std::shared_ptr<TrackEntry>& entry) {
  if (!entry || entry->ended_) return;
  entry->ended_ = true;
  entry->next_.reset();  // its queue goes with it
  queue_.push_back({entry, Pending::End, {}});
}

void AnimationState::Begin(int track, std::shared_ptr<TrackEntry> entry) {
  auto index = static_cast<size_t>(track);
  if (index >= tracks_.size()) tracks_.resize(index + 1);
  EndEntry(tracks_[index]);
  tracks_[index] = entry;
  queue_.push_back({std::move(entry), Pending::Start, {}});
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  auto entry = Make(track, name, loop);
  Begin(track, entry);
  Drain();
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  auto entry = Make(track, name, loop);
  auto last = GetCurrent(track);
  if (!last) {
    entry->Delay = std::max(0.0f, delay);
    Begin(track, entry);
    entry->trackTime_ = -entry->Delay;  // waits, then plays from its start
    Drain();
    return entry;
  }
  while (last->next_) last = last->next_;
  entry->Delay = delay > 0 ? delay : std::max(0.0f, last->animation_->duration + delay);
  last->next_ = entry;
  return entry;
}

void AnimationState::ClearTrack(int track) {
  auto current = GetCurrent(track);
  if (!current) return;
  EndEntry(current);
  tracks_[static_cast<size_t>(track)].reset();
  Drain();
}

void AnimationState::ClearTracks() {
  for (size_t i = 0; i < tracks_.size(); ++i) {
    EndEntry(tracks_[i]);
    tracks_[i].reset();
  }
  Drain();
}

// ---- time -------------------------------------------------------------------------------

void AnimationState::Play(const std::shared_ptr<TrackEntry>& entry, double from, double to) {
  from = std::max(0.0, from);
  if (to <= from) return;
  const Animation& a = *entry->animation_;
  const double d = a.duration;
  auto fire = [&](const EventData& ev) { queue_.push_back({entry, Pending::Event, {&ev, ev.time}}); };
  auto complete = [&] {
    ++entry->completed_;
    queue_.push_back({entry, Pending::Complete, {}});
  };
  if (d <= 0) {
    if (entry->Loop || entry->completed_ == 0) complete();
    return;
  }
  if (!entry->Loop) {
    if (from >= d) return;  // done: holds its last pose
    for (const auto& ev : a.events)
      if (ev.time >= from && (ev.time < to || (to >= d && ev.time == d))) fire(ev);
    if (to >= d) complete();
    return;
  }
  if (to / d > 1e12) {  // loops too short to tell apart at this time: one completion
    complete();
    return;
  }
  auto k0 = static_cast<int64_t>(std::floor(from / d)), k1 = static_cast<int64_t>(std::floor(to / d));
  k0 = std::max(k0, k1 - 1000);  // one huge step fires at most a thousand loops
  for (int64_t k = k0; k <= k1; ++k) {
    const double base = static_cast<double>(k) * d, end = base + d;
    const bool loopEnds = end > from && end <= to;
    for (const auto& ev : a.events) {
      double t = base + ev.time;
      if ((t >= from && t < to && ev.time < d) || (ev.time == d && loopEnds)) fire(ev);
    }
    if (loopEnds) complete();
  }
}

void AnimationState::Update(float delta) {
  const double d = static_cast<double>(delta) * TimeScale;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    auto entry = tracks_[i];
    if (!entry) continue;
    const double from = entry->trackTime_, to = from + d * entry->TimeScale;
    auto next = entry->next_;
    if (next && to >= next->Delay) {
      Play(entry, from, next->Delay);
      entry->trackTime_ = next->Delay;
      const double left = to - next->Delay;
      Begin(static_cast<int>(i), next);
      Play(next, 0, left);
      next->trackTime_ = left;
    } else {
      Play(entry, from, to);
      entry->trackTime_ = to;
    }
  }
  Drain();
}

void AnimationState::Apply(Skeleton& skeleton) const {
  skeleton.pose.resize(std::max(skeleton.pose.size(), tracks_.size()));
  for (size_t i = 0; i < tracks_.size(); ++i)
    skeleton.pose[i] = tracks_[i] ? Skeleton::TrackPose{tracks_[i]->animation().name, tracks_[i]->AnimationTime()}
                                  : Skeleton::TrackPose{};
}

// ---- callbacks --------------------------------------------------------------------------

void AnimationState::Drain() {
  if (draining_) return;  // the outer drain reaches what callbacks queue
  draining_ = true;
  for (size_t i = 0; i < queue_.size(); ++i) {
    Pending p = queue_[i];  // a copy: callbacks queue more
    auto call = [&](auto& slot, auto&&... args) {
      if (!slot) return;
      try {
        auto f = slot;  // a callback may replace itself
        f(args...);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      }
    };
    TrackEntry& e = *p.entry;
    switch (p.kind) {
      case Pending::Start: call(e.Start, e); call(Start, e); break;
      case Pending::End: call(e.End, e); call(End, e); break;
      case Pending::Complete: call(e.Complete, e); call(Complete, e); break;
      case Pending::Event: call(e.EventFired, e, p.event); call(EventFired, e, p.event); break;
    }
  }
  queue_.clear();
  draining_ = false;
}

}  // namespace engine::spine
