#include "engine/Transform.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

void Transform::SetParent(const Ref<Transform>& newParent) {
  auto self = std::static_pointer_cast<Transform>(shared_from_this());
  auto np = newParent.lock();
  for (auto p = np; p; p = p->parent_.lock())
    if (p == self) throw std::invalid_argument("a transform cannot become a child of itself or of its descendants");
  auto go = gameObject().lock();
  bool was = go && go->activeInHierarchy();
  if (auto old = parent_.lock()) std::erase_if(old->children_, [&](const auto& w) { return w.lock() == self; });
  parent_ = np;
  if (np) np->children_.push_back(self);
  if (go && was != go->activeInHierarchy()) go->PropagateActivity(!was);
}

Ref<Transform> Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("Transform child out of bounds");
  return Ref<Transform>(children_[index].lock());
}

Ref<Transform> Transform::Find(std::string_view path) const {
  const Transform* at = this;
  std::shared_ptr<Transform> found;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    found = nullptr;
    for (auto& w : at->children_)
      if (auto c = w.lock(); c && !c->IsDestroyed() && c->gameObject() && c->gameObject()->name() == part) {
        found = c;
        break;
      }
    if (!found) return {};
    at = found.get();
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return Ref<Transform>(found);
}

Ref<Transform> Transform::root() const {
  auto at = std::static_pointer_cast<Transform>(std::const_pointer_cast<Object>(shared_from_this()));
  while (auto p = at->parent_.lock()) at = p;
  return Ref<Transform>(at);
}

Vector3 Transform::position() const {
  Vector3 p = localPosition;
  for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock())
    p = parent->localPosition + parent->localScale * p;
  return p;
}

void Transform::DestroyNow() {
  Debug::LogError("Destroying the transform component is not permitted; destroy the game object instead.", this);
}

}  // namespace engine
