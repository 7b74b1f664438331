/*
 * Matches state names with or without the layer prefix, gives behaviours empty default callbacks
 * so that a subclass overrides just those it needs, and makes behaviour instances by name from one
 * process-wide registry.
 */
#include "engine/anim/StateMachineBehaviour.h"

namespace engine {

namespace {
constexpr std::string_view kLayerPrefix = "Base Layer.";
}

bool AnimatorStateInfo::IsName(std::string_view n) const {
  if (n == name) return true;
  // The size test keeps prefix and name from overlapping: "Base Layer.Idle" is 11 + 4 = 15
  // characters.
  return n.size() == kLayerPrefix.size() + name.size() && n.starts_with(kLayerPrefix) && n.ends_with(name);
}

void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

StateMachineBehaviourRegistry& StateMachineBehaviourRegistry::Instance() {
  static StateMachineBehaviourRegistry registry;
  return registry;
}

std::shared_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

}  // namespace engine
