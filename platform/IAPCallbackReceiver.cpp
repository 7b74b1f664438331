#include "platform/IAPCallbackReceiver.h"

#include <stdexcept>
#include <variant>

#include "engine/GameObject.h"
#include "platform/NativeArgument.h"
#include "platform/ios/IAPInterface.h"

namespace platform {

IAPCallbackReceiver::IAPCallbackReceiver() {
  RegisterMessage(std::string(MethodName), [this](const engine::MessageArg& a) {
    const auto* text = std::get_if<std::string>(&a);
    if (!text) throw std::invalid_argument("IAPCallbackReceiver: a purchase result must be a text");
    OnPurchaseMessage(*text);
  });
}

void IAPCallbackReceiver::KeepAlive() { engine::Object::DontDestroyOnLoad(gameObject().get()); }

void IAPCallbackReceiver::RegisterNative() {
  IAPInit(std::string(ObjectName).c_str(), std::string(MethodName).c_str());
}

bool IAPCallbackReceiver::CanMakePayment() { return IAPCanMakePayment() != 0; }

void IAPCallbackReceiver::Buy(const std::optional<std::string>& productId, const std::optional<std::string>& orderId) {
  const NativeArgument product(productId, "IAPBridge.Buy", "product id"), order(orderId, "IAPBridge.Buy", "order id");
  IAPBuy(product.get(), order.get());
}

void IAPCallbackReceiver::Finish(const std::optional<std::string>& productId, const std::optional<std::string>& orderId) {
  const NativeArgument product(productId, "IAPBridge.Finish", "product id"),
      order(orderId, "IAPBridge.Finish", "order id");
  IAPFinish(product.get(), order.get());
}

void IAPCallbackReceiver::CheckTransactions() { IAPCheckTransactions(); }

}  // namespace platform
