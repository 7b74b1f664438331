#include "platform/IAPBridge.h"

#include "engine/GameObject.h"

namespace platform {

namespace {
engine::Ref<IAPBridge>& TheInstance() {
  static engine::Ref<IAPBridge> instance;
  return instance;
}
engine::Ref<IAPCallbackReceiver>& TheReceiverRef() {
  static engine::Ref<IAPCallbackReceiver> receiver;
  return receiver;
}
}  // namespace

PurchaseReceiverMissingError::PurchaseReceiverMissingError()
    : std::logic_error(std::string(settings::kNoPurchaseReceiver)) {}

engine::Ref<IAPBridge> IAPBridge::Instance() { return TheInstance(); }

engine::Ref<IAPCallbackReceiver> IAPBridge::Receiver() { return TheReceiverRef(); }

void IAPBridge::Setup() {
  EnsureReceiver();
  TheInstance() = engine::Ref<IAPBridge>::FromRaw(this);
}

void IAPBridge::OnDestroy() {
  if (TheInstance().get() == this) TheInstance() = {};
}

void IAPBridge::EnsureReceiver() {
  if (initialised_) return;
  auto& receiver = TheReceiverRef();
  if (!receiver) {
    auto go = engine::GameObject::New(std::string(IAPCallbackReceiver::ObjectName));
    receiver = go->AddComponent<IAPCallbackReceiver>();
  }
  initialised_ = true;
}

IAPCallbackReceiver& IAPBridge::TheReceiver() {
  auto receiver = TheReceiverRef();
  if (!receiver) throw PurchaseReceiverMissingError();
  return *receiver;
}

bool IAPBridge::CanMakePayment() { return TheReceiver().CanMakePayment(); }

void IAPBridge::SetCallback(TextResultRelay::Callback callback) { TheReceiver().SetCallback(std::move(callback)); }

void IAPBridge::Buy(const std::optional<std::string>& productId, const std::optional<std::string>& orderId) {
  TheReceiver().Buy(productId, orderId);
}

void IAPBridge::Finish(const std::optional<std::string>& productId, const std::optional<std::string>& orderId) {
  TheReceiver().Finish(productId, orderId);
}

void IAPBridge::CheckTransactions() { TheReceiver().CheckTransactions(); }

}  // namespace platform
