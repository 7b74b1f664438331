#include "engine/ui/EventSystemBehaviour.h"

#include "engine/Player.h"

namespace engine {

namespace {
struct CurrentEventSystem {
  std::weak_ptr<EventSystemBehaviour> current;
};
std::weak_ptr<EventSystemBehaviour>* Current() {
  auto* player = Player::TryInstance();
  return player ? &player->Extension<CurrentEventSystem>().current : nullptr;
}
}  // namespace

Ref<EventSystemBehaviour> EventSystemBehaviour::current() {
  auto* slot = Current();
  return slot ? Ref<EventSystemBehaviour>(*slot) : Ref<EventSystemBehaviour>();
}

void EventSystemBehaviour::OnEnable() {
  auto* slot = Current();
  if (slot && !current()) *slot = std::static_pointer_cast<EventSystemBehaviour>(shared_from_this());
}

void EventSystemBehaviour::OnDisable() {
  auto* slot = Current();
  if (slot && current().get() == this) slot->reset();
}

void EventSystemBehaviour::Update() {
  if (current().get() != this) return;
  input_.Process(pixelDragThreshold);
}

}  // namespace engine
