#pragma once
// Purchases for scripts: an engine component that forwards every call to the one purchase
// receiver (IAPCallbackReceiver), making the receiver's object when it sets itself up. Scripts
// call it on IAPBridge.Instance, the latest bridge set up. Main thread only.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "platform/IAPCallbackReceiver.h"

namespace platform {

// A bridge was used while no receiver exists (before any bridge was set up, or after the
// receiver's object was destroyed).
class PurchaseReceiverMissingError : public std::logic_error {
 public:
  PurchaseReceiverMissingError();
};

class IAPBridge : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "IAPBridge";
  std::string_view TypeName() const override { return kTypeName; }

  static engine::Ref<IAPBridge> Instance();
  // The receiver shared by all bridges; null before one was made.
  static engine::Ref<IAPCallbackReceiver> Receiver();

  void Awake() override { Setup(); }
  void OnDestroy() override;

  void Setup();
  void EnsureReceiver();
  bool initialised() const { return initialised_; }

  // Each throws PurchaseReceiverMissingError when no receiver exists.
  bool CanMakePayment();
  void SetCallback(TextResultRelay::Callback callback);
  void Buy(const std::optional<std::string>& productId, const std::optional<std::string>& orderId);
  void Finish(const std::optional<std::string>& productId, const std::optional<std::string>& orderId);
  void CheckTransactions();

 private:
  IAPCallbackReceiver& TheReceiver();
  bool initialised_ = false;
};

}  // namespace platform
