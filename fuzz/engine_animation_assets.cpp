// The animation asset readers on any bytes: an animator controller or AnimatorControllerFormatError,
// skeleton data or SkeletonDataFormatError, never a crash or a hang. What parses is also run: an
// animator steps through its states with every trigger and bool set, and every animation of the
// skeleton plays looped and once, with a queued follower.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/skeleton/AnimationState.h"

namespace {

class QuietLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

engine::Player& Setup() {
  static engine::Player* player = [] {
    engine::Debug::SetLogHandler(std::make_shared<QuietLog>());
    return new engine::Player();
  }();
  return *player;
}

void RunController(std::string_view text) {
  std::shared_ptr<engine::AnimatorController> controller;
  try {
    controller = engine::AnimatorController::Parse(text, "fuzzed");
  } catch (const engine::AnimatorControllerFormatError&) {
    return;
  }
  auto go = engine::GameObject::New("Fuzzed");
  auto animator = go->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(controller);
  for (int step = 0; step < 8; ++step) {
    for (const auto& p : controller->parameters()) {
      switch (p.type) {
        case engine::AnimatorControllerParameterType::Trigger: animator->SetTrigger(p.name); break;
        case engine::AnimatorControllerParameterType::Bool: animator->SetBool(p.name, step % 2 == 0); break;
        case engine::AnimatorControllerParameterType::Int: animator->SetInteger(p.name, step - 4); break;
        case engine::AnimatorControllerParameterType::Float: animator->SetFloat(p.name, 0.25f * step); break;
      }
    }
    animator->Advance(0.3f);
  }
  engine::Object::DestroyImmediate(go.get());
}

void RunSkeleton(std::string_view text) {
  std::shared_ptr<engine::spine::SkeletonDataAsset> data;
  try {
    data = engine::spine::SkeletonDataAsset::Parse(text, "fuzzed");
  } catch (const engine::spine::SkeletonDataFormatError&) {
    return;
  }
  engine::spine::AnimationState state(data);
  engine::spine::Skeleton skeleton(data);
  int events = 0;
  state.EventFired = [&](engine::spine::TrackEntry&, const engine::spine::Event&) { ++events; };
  for (const auto& a : data->animations()) {
    state.SetAnimation(0, a->name, true);
    state.AddAnimation(0, a->name, false, 0);
    state.SetAnimation(1, a->name, false);
    for (int i = 0; i < 4; ++i) state.Update(0.7f);
    state.Apply(skeleton);
  }
  state.ClearTracks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RunController(text);
  RunSkeleton(text);
  return 0;
}
