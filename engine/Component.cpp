#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace engine {

Ref<Transform> Component::transform() const {
  auto go = gameObject_.lock();
  return go ? go->transform() : Ref<Transform>();
}

bool Component::IsOfType(std::string_view name) const {
  return TypeName() == name || TypeRegistry::Global().IsA(TypeName(), name);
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

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  auto go = gameObject().lock();
  auto* player = Player::TryCurrent();
  if (!go || !player || IsDestroyed() || !go->activeInHierarchy()) return;
  if (on)
    player->ActivateBehaviour(*this);
  else
    player->DeactivateBehaviour(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  if (!enabled_ || IsDestroyed()) return false;
  auto go = gameObject().lock();
  return go && go->activeInHierarchy();
}

void Behaviour::DestroyNow() {
  auto keep = shared_from_this();
  if (auto* player = Player::TryCurrent()) {
    if (enabledState_) {
      enabledState_ = false;
      player->Safely(this, [&] { OnDisable(); });
    }
    if (awoken_) player->Safely(this, [&] { OnDestroy(); });
    player->StopAllCoroutines(*this);
    player->CancelInvoke(*this, "");
  }
  Component::DestroyNow();
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) { return Player::Current().StartCoroutine(*this, std::move(routine)); }
void Behaviour::StopCoroutine(CoroutineHandle handle) {
  if (auto* p = Player::TryCurrent()) p->StopCoroutine(handle);
}
void Behaviour::StopAllCoroutines() {
  if (auto* p = Player::TryCurrent()) p->StopAllCoroutines(*this);
}
void Behaviour::Invoke(std::string name, double delay) { Player::Current().AddInvoke(*this, std::move(name), delay, 0); }
void Behaviour::InvokeRepeating(std::string name, double delay, double rate) {
  Player::Current().AddInvoke(*this, std::move(name), delay, rate);
}
void Behaviour::CancelInvoke(std::string_view name) {
  if (!name.empty())
    if (auto* p = Player::TryCurrent()) p->CancelInvoke(*this, name);
}
void Behaviour::CancelInvoke() {
  if (auto* p = Player::TryCurrent()) p->CancelInvoke(*this, "");
}
bool Behaviour::IsInvoking(std::string_view name) const {
  auto* p = Player::TryCurrent();
  return p && p->IsInvoking(*this, name);
}

}  // namespace engine
