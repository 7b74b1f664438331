#include "engine/ui/EventSystemBehaviour.h"

namespace engine {

namespace {
// The engine's one current event system (main thread only).
std::weak_ptr<EventSystemBehaviour>& Current() {
  static std::weak_ptr<EventSystemBehaviour> current;
  return current;
}
}  // namespace

Ref<EventSystemBehaviour> EventSystemBehaviour::current() { return Ref<EventSystemBehaviour>(Current()); }

void EventSystemBehaviour::OnEnable() {
  if (!current()) Current() = std::static_pointer_cast<EventSystemBehaviour>(shared_from_this());
}

void EventSystemBehaviour::OnDisable() {
  if (current().get() == this) Current().reset();
}

}  // namespace engine
