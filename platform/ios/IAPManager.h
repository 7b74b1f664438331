#pragma once
// The one observer of the default payment queue: starts purchases (a products request that
// turns into a payment) and turns transaction updates into the purchase bridge's documents.
// Purchased transactions stay unfinished until the scripts finish their order.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ios/IAPRequest.h"
#include "sim/ios/StoreKit.h"

namespace platform {

class IAPManager : public sim::PaymentTransactionObserver, public std::enable_shared_from_this<IAPManager> {
 public:
  // The process's manager, or null before IAPInit.
  static std::shared_ptr<IAPManager> Instance();
  static void SetInstance(std::shared_ptr<IAPManager> manager);

  void AttachObserver();
  bool CanMakePayment();
  // "1" while a products request has not answered, "2" while a transaction is purchasing,
  // purchased or deferred; none when a purchase may start.
  std::optional<std::string_view> RefusalCode() const;
  void BuyRequest(std::string_view productId, std::string_view orderId);
  void paymentQueueUpdatedTransactions(sim::PaymentQueue& queue, const std::vector<sim::TransactionPtr>& transactions) override;
  void CheckTransactions();
  bool HasUnFinishedTransactions() const;
  void HandleTransactions(const sim::TransactionPtr& transaction);
  void completeTransaction(const sim::TransactionPtr& transaction);
  void failedTransaction(const sim::TransactionPtr& transaction);
  void restoreTransaction(const sim::TransactionPtr& transaction);
  // Finishes the order's transactions, and the product's transactions that have no order at all.
  // keychainOrderId: what the keychain held for the product (none when nothing or an empty text).
  void FinishTransaction(std::string_view productId, std::string_view orderId,
                         const std::optional<std::string>& keychainOrderId);
  static std::string TransactionInfo(const sim::PaymentTransaction& transaction);

  const std::shared_ptr<IAPRequest>& request() const { return request_; }

 private:
  std::shared_ptr<IAPRequest> request_;
};

}  // namespace platform
