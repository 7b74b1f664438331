#include "platform/ShareResultReceiver.h"

#include <stdexcept>
#include <variant>

#include "engine/GameObject.h"

namespace platform {

namespace {
engine::Ref<ShareResultReceiver>& TheInstance() {
  static engine::Ref<ShareResultReceiver> instance;
  return instance;
}
}  // namespace

ShareResultReceiver::ShareResultReceiver() {
  RegisterMessage(std::string(MethodName), [this](const engine::MessageArg& a) {
    const auto* text = std::get_if<std::string>(&a);
    if (!text) throw std::invalid_argument("ShareResultReceiver: a share result must be a text");
    OnInvite(*text);
  });
}

void ShareResultReceiver::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject().get());
  if (!TheInstance()) TheInstance() = engine::Ref<ShareResultReceiver>::FromRaw(this);
}

void ShareResultReceiver::OnDestroy() {
  if (TheInstance().get() == this) TheInstance() = {};
}

engine::Ref<ShareResultReceiver> ShareResultReceiver::Instance() { return TheInstance(); }

engine::Ref<ShareResultReceiver> ShareResultReceiver::EnsureInstance() {
  if (auto live = TheInstance()) return live;
  auto go = engine::GameObject::New(std::string(ObjectName));
  TheInstance() = go->AddComponent<ShareResultReceiver>();
  return TheInstance();
}

void ShareResultReceiver::SetResultCallback(TextResultRelay::Callback callback) {
  EnsureInstance()->SetCallback(std::move(callback));
}

}  // namespace platform
