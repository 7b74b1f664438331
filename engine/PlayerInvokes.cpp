// The player's invokes: messages by name called on a behaviour after a delay, once or repeating,
// run after the coroutines that follow Update.
#include "engine/Player.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace engine {

void Player::AddInvoke(Behaviour& owner, std::string name, double delay, double rate) {
  invokes_.push_back({std::static_pointer_cast<Behaviour>(owner.shared_from_this()), std::move(name),
                      time_.time + std::max(0.0, delay), rate, nextInvokeId_++});
}

void Player::CancelInvoke(const Behaviour& owner, std::string_view name) {
  std::erase_if(invokes_, [&](const InvokeEntry& e) {
    auto o = e.owner.lock();
    return !o || (o.get() == &owner && (name.empty() || e.name == name));
  });
}

bool Player::IsInvoking(const Behaviour& owner, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
    return e.owner.lock().get() == &owner && (name.empty() || e.name == name);
  });
}

void Player::RunInvokes() {
  std::vector<int> due;
  for (auto& e : invokes_)
    if (time_.time + 1e-9 >= e.next) due.push_back(e.id);
  for (int id : due) {
    auto it = std::find_if(invokes_.begin(), invokes_.end(), [id](const InvokeEntry& e) { return e.id == id; });
    if (it == invokes_.end()) continue;  // cancelled by an earlier call
    auto owner = it->owner.lock();
    std::string name = it->name;
    if (it->rate > 0) {
      while (it->next <= time_.time + 1e-9) it->next += it->rate;
    } else {
      invokes_.erase(it);
    }
    if (!owner || owner->IsDestroyed()) continue;
    auto go = owner->gameObject().lock();
    if (!go || !go->activeInHierarchy()) continue;
    bool found = false;
    Safely(owner.get(), [&] { found = owner->ReceiveMessage(name, {}); });
    if (!found) Debug::LogError("Trying to Invoke method: " + std::string(owner->TypeName()) + "." + name + " couldn't be called.", owner.get());
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.owner.expired(); });
}

}  // namespace engine
