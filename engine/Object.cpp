#include "engine/Object.h"

#include <atomic>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"

namespace engine {

namespace {
std::atomic<int> g_nextId{1};
}

Object::Object(std::string name) : id_(g_nextId.fetch_add(1)), name_(std::move(name)) {}

void Object::Destroy(Object* obj) {
  if (!obj || obj->destroyed_ || obj->pendingDestroy_) return;
  if (auto* p = Player::TryInstance()) {
    obj->pendingDestroy_ = true;
    p->QueueDestroy(obj->shared_from_this());
  } else {
    DestroyImmediate(obj);
  }
}

void Object::Destroy(Object* obj, double delay) {
  if (!(delay > 0)) return Destroy(obj);
  if (!obj || obj->destroyed_ || obj->pendingDestroy_) return;
  if (auto* p = Player::TryInstance()) p->QueueDestroy(obj->shared_from_this(), delay);
  else DestroyImmediate(obj);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || obj->destroyed_) return;
  auto keep = obj->shared_from_this();  // freed when the caller's last use ends, not here
  obj->DestroyNow();
}

void Object::DontDestroyOnLoad(Object* obj) {
  if (!obj) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject().get();
  if (!go) return;
  auto root = go->transform() ? go->transform()->root() : Ref<Transform>();
  if (root && root->gameObject().get() != go) {
    Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.", go);
    return;
  }
  go->keep_ = true;
}

}  // namespace engine
