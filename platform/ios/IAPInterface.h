#pragma once
// The purchase bridge's native side, as the glue sees it: five exported functions over the one
// payment-queue observer (IAPManager) and per-purchase products requests (IAPRequest). Outcomes
// come back later as pretty-printed JSON documents sent with the engine's send-message call to
// the receiver object and method given to IAPInit:
//
//   "response" "0" purchased: "receipt", "transactionId", "productId", "orderId"
//              "1" a products request is still pending, "2" an unfinished transaction exists,
//              "3" the product is not available: "productId", "orderId" (and "error", the
//                  request's error code, when the store could not be reached)
//              "4" the payment failed: "error", "transactionId", "productId", "orderId"
//              "5" the system is too old for purchases
//
// Keys come in that order; a missing value leaves out its key. The order id of a purchase
// travels in the payment's application user name and waits in the keychain (keyed by product id)
// until the purchase is finished. Main thread only; every log line goes to the system log.
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonValue.h"
#include "sim/ios/StoreKit.h"

namespace platform {

class IAPInterface {
 public:
  // Systems whose Foundation version, rounded down, is below this cannot buy.
  static constexpr double kMinimumFoundationVersion = 1047.2;
  static bool SystemTooOld();

  static void IOSVersionIsTooLow();
  static void BuyRequestFailed(std::string_view code, std::string_view productId, std::string_view orderId);
  // Nothing is sent when the receipt cannot be read (the transaction stays to be reported again).
  static void TransactionCompleted(const sim::PaymentTransaction& transaction);
  static void TransactionFailed(const sim::PaymentTransaction& transaction);
  static void SendMessageToUnity(std::string_view json);
  // The App Store receipt as base64 without line breaks; none when the file cannot be read.
  static std::optional<std::string> GetReceiptData();

  // The documents, as sent.
  static core::JsonMap CompletedDocument(const sim::PaymentTransaction& transaction, std::optional<std::string> receipt);
  static core::JsonMap FailedDocument(const sim::PaymentTransaction& transaction);
  static core::JsonMap RefusedDocument(std::string_view code, std::string_view productId, std::string_view orderId);

  // The receiver the documents go to (set by IAPInit); none before.
  static void SetReceiver(std::string objectName, std::string methodName);
  static std::optional<std::pair<std::string, std::string>> Receiver();
};

// Forgets the receiver and the manager, as the end of the process does; tests use it to play an
// application that was killed and started again.
void ResetPurchaseBridgeForRestart();

}  // namespace platform

extern "C" {
// Stores the receiver, then (when the system is new enough) creates the one manager and attaches
// it to the payment queue; a second call only replaces the receiver.
void IAPInit(const char* objectName, const char* methodName);
// 1 when payments are allowed; 0 before IAPInit or on a system that is too old ("5" is sent).
int IAPCanMakePayment();
// Starts a purchase; the outcome arrives as a document. The order id becomes the product's pending
// order in the keychain (an empty or null one leaves the product none).
void IAPBuy(const char* productId, const char* orderId);
// Finishes the transactions of this order: the ones whose application user name is the order id
// and, for a transaction without one, the product's transactions while the keychain holds this
// order id for the product; a transaction of the product with no order at all (no user name, no
// keychain order id) is finished by its product. Never a transaction still purchasing or deferred.
void IAPFinish(const char* productId, const char* orderId);
// Reports every purchased, unfinished transaction again.
void IAPCheckTransactions();
}
