#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

void Transform::SetParent(const Ref<Transform>& newParent, bool worldPositionStays) {
  auto self = std::static_pointer_cast<Transform>(shared_from_this());
  auto np = newParent.lock();
  for (auto p = np; p; p = p->parent_.lock())
    if (p == self) throw std::invalid_argument("a transform cannot become a child of itself or of its descendants");
  auto go = gameObject().lock();
  bool was = go && go->activeInHierarchy();
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  if (auto old = parent_.lock()) std::erase_if(old->children_, [&](const auto& w) { return w.lock() == self; });
  parent_ = np;
  if (np) np->children_.push_back(self);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = np ? np->lossyScale() : Vector3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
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

int Transform::GetSiblingIndex() const {
  auto p = parent_.lock();
  if (!p) return 0;
  for (size_t i = 0; i < p->children_.size(); ++i)
    if (p->children_[i].lock().get() == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto p = parent_.lock();
  if (!p) return;
  auto& list = p->children_;
  int from = GetSiblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  auto moved = list[from];
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, moved);
}

void Transform::SetAsLastSibling() {
  if (auto p = parent_.lock()) SetSiblingIndex(static_cast<int>(p->children_.size()) - 1);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* at = this; at; at = at->parent_.lock().get())
    if (at == &other) return true;
  return false;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition(), localRotation_, localScale_);
  auto p = parent_.lock();
  return p ? p->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
  auto p = parent_.lock();
  return p ? p->TransformPoint(localPosition()) : localPosition();
}

void Transform::SetPosition(const Vector3& world) {
  auto p = parent_.lock();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
  auto p = parent_.lock();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& world) {
  auto p = parent_.lock();
  localRotation_ = p ? p->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) s = s * p->localScale_;
  return s;
}

void Transform::CopyPlacementFrom(const Transform& other) {
  localPosition_ = other.localPosition();
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
}

void Transform::DestroyNow() {
  Debug::LogError("Destroying the transform component is not permitted; destroy the game object instead.", this);
}

}  // namespace engine
