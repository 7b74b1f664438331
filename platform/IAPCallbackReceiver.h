#pragma once
// The engine object the purchase bridge's native side sends its result documents to. It lives
// for the rest of the process (kept across scene loads), registers itself with IAPInit when it
// starts, and hands every JSON text unchanged to the scripts' callback; texts that arrive before
// a callback is set are kept and handed over, in order, when one is set.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "platform/PlatformSettings.h"
#include "platform/TextResultRelay.h"

namespace platform {

class IAPCallbackReceiver : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "IAPCallbackReceiver";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr std::string_view ObjectName = settings::kPurchaseReceiverObject;
  static constexpr std::string_view MethodName = settings::kPurchaseReceiverMethod;

  IAPCallbackReceiver();
  void Awake() override { KeepAlive(); }
  void Start() override { RegisterNative(); }

  void KeepAlive();
  void RegisterNative();
  bool CanMakePayment();
  void SetCallback(TextResultRelay::Callback callback) { relay_.SetCallback(std::move(callback)); }
  void Buy(const std::optional<std::string>& productId, const std::optional<std::string>& orderId);
  void Finish(const std::optional<std::string>& productId, const std::optional<std::string>& orderId);
  void CheckTransactions();
  void OnPurchaseMessage(std::string text) { relay_.Deliver(std::move(text)); }

  size_t keptResults() const { return relay_.kept(); }

 private:
  TextResultRelay relay_;
};

}  // namespace platform
