#include "platform/IAPCallbackReceiver.h"

#include <stdexcept>
#include <variant>

#include "engine/GameObject.h"
#include "platform/ios/IAPInterface.h"

namespace platform {

namespace {
// The entry points take NUL-terminated copies owned by the caller for the call.
const char* Arg(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }
}  // namespace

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
  IAPBuy(Arg(productId), Arg(orderId));
}

void IAPCallbackReceiver::Finish(const std::optional<std::string>& productId, const std::optional<std::string>& orderId) {
  IAPFinish(Arg(productId), Arg(orderId));
}

void IAPCallbackReceiver::CheckTransactions() { IAPCheckTransactions(); }

}  // namespace platform
