#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace engine {

Ref<Transform> Component::transform() const {
  auto go = gameObject_.lock();
  return go ? go->transform() : Ref<Transform>();
}

const std::string& Component::name() const {
  // The player owns the game object, so its name outlives this call.
  if (auto go = gameObject_.lock()) return go->name();
  return Object::name();
}

void Component::SetName(std::string name) {
  if (auto go = gameObject_.lock())
    go->SetName(std::move(name));
  else
    Object::SetName(std::move(name));
}

bool Component::IsOfType(std::string_view name) const {
  return TypeName() == name || TypeRegistry::Instance().IsA(TypeName(), name);
}

void Component::RegisterMessage(std::string name, MessageHandler handler) {
  messages_.insert_or_assign(std::move(name), std::move(handler));
}

bool Component::HasMessage(std::string_view name) const { return messages_.find(name) != messages_.end(); }

bool Component::ReceiveMessage(std::string_view name, const MessageArg& arg) {
  auto it = messages_.find(name);
  if (it == messages_.end()) return false;
  auto handler = it->second;  // the handler may replace itself while it runs
  handler(arg);
  return true;
}

void Component::DestroyNow() {
  auto keep = shared_from_this();
  MarkDestroyed();
  if (auto go = gameObject_.lock()) go->RemoveComponent(this);
}

}  // namespace engine
