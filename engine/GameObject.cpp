/*
 * Implements the life of a game object, from creation through activity changes and messages to
 * teardown of its whole subtree. The object owns its components through shared pointers, with the
 * transform in slot 0, and reaches parent and children through that transform. Adding a component
 * passes through Attach or ReplaceTransform, which set the back link to this object. Code that can
 * run component callbacks works on copies and holds a shared pointer to the object, so a callback
 * may change the list being walked. Without a current player, teardown still unlinks and marks
 * everything but runs no callbacks.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/TypeRegistry.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

Ref<GameObject> GameObject::New(std::string name) { return Player::Instance().CreateGameObject(std::move(name)); }

Ref<GameObject> GameObject::Find(std::string_view name) { return Player::Instance().FindGameObject(name); }

Ref<Transform> GameObject::transform() const {
  if (components_.empty()) return {};
  // The cast is unchecked, so slot 0 must hold the transform; ReplaceTransform puts it there.
  return Ref<Transform>(std::static_pointer_cast<Transform>(components_.front()));
}

Ref<Component> GameObject::AddComponent(std::string_view typeName) {
  const ComponentType* type = TypeRegistry::Instance().Find(typeName);
  // A registered type that has no create function is refused just like an unknown name.
  if (!type || !type->create) {
    Debug::LogError("AddComponent: '" + std::string(typeName) + "' is not a component type that can be added", this);
    return {};
  }
  auto c = type->create();
  // Transform kinds are diverted here so the object never ends up with two transforms.
  if (auto t = std::dynamic_pointer_cast<Transform>(c))
    return Ref<Component>(std::shared_ptr<Component>(ReplaceTransform(std::move(t))));
  Attach(c);
  return Ref<Component>(c);
}

Ref<Component> GameObject::GetComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->IsDestroyed() && c->IsOfType(typeName)) return Ref<Component>(c);
  return {};
}

// Recurses towards the root, and one inactive or destroyed ancestor makes the answer false. A root
// answers from its own flag alone.
bool GameObject::activeInHierarchy() const {
  if (!activeSelf_ || IsDestroyed()) return false;
  auto tr = transform();
  auto parent = tr ? tr->parent() : Ref<Transform>();
  if (!parent) return true;
  auto pgo = parent->gameObject();
  return pgo && pgo->activeInHierarchy();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on || IsDestroyed()) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  // Under an inactive parent the flag changes but the effective state stays false, so no callbacks
  // are sent.
  if (was != activeInHierarchy()) PropagateActivity(!was);
}

void GameObject::PropagateActivity(bool nowActive) {
  auto* player = Player::TryInstance();
  if (!player) return;
  auto keep = shared_from_this();
  auto comps = components_;
  for (auto& c : comps) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || b->IsDestroyed()) continue;
    if (nowActive) {
      player->ActivateBehaviour(*b);
    } else {
      player->StopAllCoroutines(*b);
      player->DeactivateBehaviour(*b);
    }
  }
  auto tr = transform();
  if (!tr) return;
  std::vector<std::shared_ptr<GameObject>> children;
  for (int i = 0; i < tr->childCount(); ++i)
    if (auto child = tr->GetChild(i))
      if (auto go = child->gameObject().lock()) children.push_back(go);
  for (auto& go : children)
    if (go->activeSelf_) go->PropagateActivity(nowActive);
}

bool GameObject::SendMessage(std::string_view method, const MessageArg& arg, SendMessageOptions options) {
  auto keep = shared_from_this();
  bool received = false;
  auto comps = components_;
  for (auto& c : comps) {
    if (c->IsDestroyed() || !c->HasMessage(method)) continue;
    // Set before the call, so a receiver that throws still counts as one; its exception is
    // reported and the remaining components get the message.
    received = true;
    try {
      c->ReceiveMessage(method, arg);
    } catch (const std::exception& e) {
      ReportMessageException(e, c.get());
    }
  }
  if (!received && options == SendMessageOptions::RequireReceiver)
    Debug::LogError("SendMessage " + std::string(method) + " has no receiver!", this);
  return received;
}

void GameObject::Attach(std::shared_ptr<Component> c) {
  if (IsDestroyed()) throw MissingReferenceError("cannot add a component to the destroyed object '" + name() + "'");
  // The owner link and name are set before the player is told, so it sees a component that already
  // knows its object. shared_from_this needs this object to be held by a shared_ptr.
  c->gameObject_ = std::static_pointer_cast<GameObject>(shared_from_this());
  c->Object::SetName(name());  // kept for when the object is gone
  components_.push_back(c);
  if (auto* player = Player::TryInstance()) player->OnComponentAttached(c);
}

std::shared_ptr<Transform> GameObject::ReplaceTransform(std::shared_ptr<Transform> t) {
  auto old = components_.empty() ? nullptr : std::dynamic_pointer_cast<Transform>(components_.front());
  if (!old) {
    Attach(t);
    // Moves the newly appended element to the front and keeps the others in order: [A, B, T]
    // becomes [T, A, B].
    std::rotate(components_.begin(), components_.end() - 1, components_.end());  // the transform comes first
    return t;
  }
  // Compares exact types, so a derived transform kind does replace its base. For the same kind the
  // new instance is dropped and the existing one returned.
  if (typeid(*old) == typeid(*t)) return old;
  if (IsDestroyed()) throw MissingReferenceError("cannot add a component to the destroyed object '" + name() + "'");
  t->gameObject_ = std::static_pointer_cast<GameObject>(shared_from_this());
  t->Object::SetName(name());
  // Take the old transform's place in the hierarchy, then its placement.
  t->parent_ = old->parent_;
  // Overwriting the parent's entry in place keeps the sibling order, which erasing and appending
  // would not.
  if (auto p = old->parent_.lock())
    for (auto& w : p->children_)
      if (w.lock() == old) w = t;
  t->children_ = std::move(old->children_);
  for (auto& w : t->children_)
    if (auto child = w.lock()) child->parent_ = t;
  t->SetLocalPosition(old->localPosition());
  t->SetLocalRotation(old->localRotation());
  t->SetLocalScale(old->localScale());
  components_.front() = t;
  old->parent_.reset();
  old->MarkDestroyed();
  return t;
}

void GameObject::RemoveComponent(const Component* c) {
  std::erase_if(components_, [c](const auto& p) { return p.get() == c; });
}

void GameObject::DestroyNow() {
  auto keep = shared_from_this();
  // The whole subtree: every OnDisable first, then every OnDestroy, as the engine does.
  std::vector<std::shared_ptr<GameObject>> tree{std::static_pointer_cast<GameObject>(keep)};
  // Indexed because push_back may reallocate the vector. Objects found are appended and visited
  // later in the same loop, so parents come before their descendants.
  for (size_t i = 0; i < tree.size(); ++i) {
    auto tr = tree[i]->transform();
    for (int k = 0; tr && k < tr->childCount(); ++k)
      if (auto child = tr->GetChild(k))
        if (auto go = child->gameObject().lock(); go && !go->IsDestroyed()) tree.push_back(go);
  }
  auto* player = Player::TryInstance();
  auto behavioursOf = [](const GameObject& go) {
    std::vector<std::shared_ptr<Behaviour>> out;
    for (auto& c : go.components_)
      if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && !b->IsDestroyed()) out.push_back(b);
    return out;
  };
  for (auto& go : tree) go->pendingDestroy_ = true;
  if (player) {
    for (auto& go : tree)
      for (auto& b : behavioursOf(*go))
        if (b->enabledState_) {
          // Cleared before the callback, so the behaviour already reads as disabled while
          // OnDisable runs.
          b->enabledState_ = false;
          player->Safely(b.get(), [&] { b->OnDisable(); });
        }
    for (auto& go : tree)
      for (auto& b : behavioursOf(*go)) {
        // A behaviour that was never awoken gets no OnDestroy, but its coroutines and pending
        // invokes are still cancelled.
        if (b->awoken_) player->Safely(b.get(), [&] { b->OnDestroy(); });
        player->StopAllCoroutines(*b);
        player->CancelInvoke(*b, "");
      }
  }
  // Detach from the parent, then mark and drop the subtree.
  if (auto tr = transform())
    if (auto parent = tr->parent_.lock())
      std::erase_if(parent->children_, [&](const auto& w) { return w.lock() == tr.lock(); });
  for (auto& go : tree) {
    for (auto& c : go->components_) {
      c->MarkDestroyed();
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && player) player->ReleaseBehaviour(*b);
    }
    go->MarkDestroyed();
    if (player) player->DetachGameObject(go.get());
  }
  // Runs last, once the entire subtree is marked and detached; from here transform() returns null
  // for these objects.
  for (auto& go : tree) go->components_.clear();
}

}  // namespace engine
