#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/Player.h"

namespace engine {

void Behaviour::FixedUpdate() { NoteMessageMissing(kFixedUpdateMessage); }
void Behaviour::Update() { NoteMessageMissing(kUpdateMessage); }
void Behaviour::LateUpdate() { NoteMessageMissing(kLateUpdateMessage); }

void Behaviour::NoteMessageMissing(FrameMessage message) {
  if (auto* player = Player::TryInstance()) player->NoteMessageMissing(*this, message);
}

void Behaviour::SkipFrameMessages(uint8_t messages) {
  if (auto* player = Player::TryInstance()) player->SkipFrameMessages(*this, messages);
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  auto go = gameObject().lock();
  auto* player = Player::TryInstance();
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
  if (auto* player = Player::TryInstance()) {
    if (enabledState_) {
      enabledState_ = false;
      player->Safely(this, [&] { OnDisable(); });
    }
    if (awoken_) player->Safely(this, [&] { OnDestroy(); });
    player->StopAllCoroutines(*this);
    player->CancelInvoke(*this, "");
  }
  Component::DestroyNow();
  if (auto* player = Player::TryInstance()) player->ReleaseBehaviour(*this);
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) { return Player::Instance().StartCoroutine(*this, std::move(routine)); }
void Behaviour::StopCoroutine(CoroutineHandle handle) {
  if (auto* p = Player::TryInstance()) p->StopCoroutine(handle);
}
void Behaviour::StopAllCoroutines() {
  if (auto* p = Player::TryInstance()) p->StopAllCoroutines(*this);
}
void Behaviour::Invoke(std::string name, double delay) { Player::Instance().AddInvoke(*this, std::move(name), delay, 0); }
void Behaviour::InvokeRepeating(std::string name, double delay, double rate) {
  Player::Instance().AddInvoke(*this, std::move(name), delay, rate);
}
void Behaviour::CancelInvoke(std::string_view name) {
  if (!name.empty())
    if (auto* p = Player::TryInstance()) p->CancelInvoke(*this, name);
}
void Behaviour::CancelInvoke() {
  if (auto* p = Player::TryInstance()) p->CancelInvoke(*this, "");
}
bool Behaviour::IsInvoking(std::string_view name) const {
  auto* p = Player::TryInstance();
  return p && p->IsInvoking(*this, name);
}

}  // namespace engine
