// Animation for scripts: the Animator (parameters by name, Play, the current state's info,
// speed), AnimatorStateInfo (normalizedTime, length, loop, speed, IsName), and the skeletal
// runtime's SkeletonAnimation (AnimationName, loop, timeScale) with its TrackEntry (what
// SpineAnimationPlayer.Play returns: AnimationName, TrackIndex, Loop, TimeScale, TrackTime,
// IsComplete).
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"

namespace luakit::bind {

void RegisterAnimation(ScriptState& state) {
  using namespace engine;
  Class<AnimatorStateInfo>(state, "AnimatorStateInfo")
      .ReadOnly("normalizedTime", [](const AnimatorStateInfo& i) { return i.normalizedTime; })
      .ReadOnly("length", [](const AnimatorStateInfo& i) { return i.length; })
      .ReadOnly("speed", [](const AnimatorStateInfo& i) { return i.speed; })
      .ReadOnly("loop", [](const AnimatorStateInfo& i) { return i.loop; })
      .Method("IsName", [](const AnimatorStateInfo& i, const std::string& name) { return i.IsName(name); });
  BindFields(Class<Animator>(state, "Animator").Base<Behaviour>(), Animator::Fields())
      .Method("SetFloat", [](Animator& a, const std::string& n, float v) { a.SetFloat(n, v); })
      .Method("GetFloat", [](const Animator& a, const std::string& n) { return a.GetFloat(n); })
      .Method("SetInteger", [](Animator& a, const std::string& n, int v) { a.SetInteger(n, v); })
      .Method("GetInteger", [](const Animator& a, const std::string& n) { return a.GetInteger(n); })
      .Method("SetBool", [](Animator& a, const std::string& n, bool v) { a.SetBool(n, v); })
      .Method("GetBool", [](const Animator& a, const std::string& n) { return a.GetBool(n); })
      .Method("SetTrigger", [](Animator& a, const std::string& n) { a.SetTrigger(n); })
      .Method("ResetTrigger", [](Animator& a, const std::string& n) { a.ResetTrigger(n); })
      .Method("Play", [](Animator& a, const std::string& n, std::optional<int> layer, std::optional<float> time) {
        a.Play(n, layer.value_or(-1), time.value_or(0));
      })
      .Method("HasState", [](const Animator& a, const std::string& n) { return a.HasState(n); })
      .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo);

  using spine::SkeletonAnimation;
  using spine::TrackEntry;
  Class<TrackEntry>(state, "TrackEntry")
      .ReadOnly("AnimationName", [](const TrackEntry& e) { return e.animation().name; })
      .ReadOnly("TrackIndex", &TrackEntry::TrackIndex)
      .Variable("Loop", &TrackEntry::Loop)
      .Variable("TimeScale", &TrackEntry::TimeScale)
      .ReadOnly("TrackTime", &TrackEntry::TrackTime)
      .ReadOnly("IsComplete", &TrackEntry::IsComplete);
  BindFields(Class<SkeletonAnimation>(state, "SkeletonAnimation").Base<Behaviour>(), SkeletonAnimation::Fields());
}

}  // namespace luakit::bind
