#include "platform/ios/IAPManager.h"

#include "platform/ios/IAPInterface.h"
#include "sim/ios/SystemLog.h"

namespace platform {

namespace {
using State = sim::PaymentTransactionState;

void Log(const std::string& line) { sim::SystemLog::Shared().Log(line); }

std::shared_ptr<IAPManager>& TheManager() {
  static std::shared_ptr<IAPManager> manager;
  return manager;
}

std::string_view StateName(State s) {
  switch (s) {
    case State::Purchasing: return "Purchasing";
    case State::Purchased: return "Purchased";
    case State::Failed: return "Failed";
    case State::Restored: return "Restored";
    case State::Deferred: return "Deferred";
  }
  return "Error";
}

// "%@" of a text that may be missing.
std::string Described(const std::optional<std::string>& text) { return text.value_or("(null)"); }
}  // namespace

std::shared_ptr<IAPManager> IAPManager::Instance() { return TheManager(); }

void IAPManager::SetInstance(std::shared_ptr<IAPManager> manager) { TheManager() = std::move(manager); }

void IAPManager::AttachObserver() {
  Log("AttachObserver");
  if (auto queue = sim::PaymentQueue::Default()) queue->addTransactionObserver(shared_from_this());
}

bool IAPManager::CanMakePayment() {
  Log("CanMakePayment");
  return sim::PaymentQueue::canMakePayments();
}

std::optional<std::string_view> IAPManager::RefusalCode() const {
  if (request_ && !request_->finished()) return "1";
  if (HasUnFinishedTransactions()) return "2";
  return std::nullopt;
}

void IAPManager::BuyRequest(std::string_view productId, std::string_view orderId) {
  Log("BuyRequest");
  if (auto code = RefusalCode()) {
    IAPInterface::BuyRequestFailed(*code, productId, orderId);
    return;
  }
  request_ = IAPRequest::Make(productId, orderId);
  request_->Start();
}

bool IAPManager::HasUnFinishedTransactions() const {
  auto queue = sim::PaymentQueue::Default();
  if (!queue) return false;
  for (const auto& t : queue->transactions()) {
    State s = t->transactionState();
    if (s == State::Purchasing || s == State::Purchased || s == State::Deferred) return true;
  }
  return false;
}

void IAPManager::paymentQueueUpdatedTransactions(sim::PaymentQueue&, const std::vector<sim::TransactionPtr>& transactions) {
  for (const auto& t : transactions) {
    Log("updated " + TransactionInfo(*t));
    HandleTransactions(t);
  }
}

void IAPManager::CheckTransactions() {
  auto queue = sim::PaymentQueue::Default();
  if (!queue) return;
  for (const auto& t : queue->transactions()) {
    Log("Check " + TransactionInfo(*t));
    HandleTransactions(t);
  }
}

void IAPManager::HandleTransactions(const sim::TransactionPtr& t) {
  switch (t->transactionState()) {
    case State::Purchased: completeTransaction(t); break;
    case State::Failed: failedTransaction(t); break;
    case State::Restored: restoreTransaction(t); break;
    case State::Purchasing:
    case State::Deferred: break;
  }
}

void IAPManager::completeTransaction(const sim::TransactionPtr& t) { IAPInterface::TransactionCompleted(*t); }

void IAPManager::failedTransaction(const sim::TransactionPtr& t) {
  IAPInterface::TransactionFailed(*t);
  if (auto queue = sim::PaymentQueue::Default()) queue->finishTransaction(t);
}

void IAPManager::restoreTransaction(const sim::TransactionPtr& t) {
  if (auto queue = sim::PaymentQueue::Default()) queue->finishTransaction(t);
}

void IAPManager::FinishTransaction(std::string_view productId, std::string_view orderId,
                                   const std::optional<std::string>& keychainOrderId) {
  auto queue = sim::PaymentQueue::Default();
  if (!queue) return;
  for (const auto& t : queue->transactions()) {
    State s = t->transactionState();
    // A transaction still waiting for the store has nothing to finish yet.
    if (s == State::Purchasing || s == State::Deferred) continue;
    // A transaction's order is its application user name, else the one the keychain kept for its
    // product; a transaction with neither has no order and is finished by its product.
    const auto& user = t->payment().applicationUsername;
    bool ours = false;
    if (user && !user->empty())
      ours = *user == orderId;
    else if (t->payment().productIdentifier == productId)
      ours = !keychainOrderId || *keychainOrderId == orderId;
    if (ours) queue->finishTransaction(t);
  }
}

std::string IAPManager::TransactionInfo(const sim::PaymentTransaction& t) {
  return "Transaction Info, Id: " + Described(t.transactionIdentifier()) +
         ", State: " + std::string(StateName(t.transactionState())) + ", ProductId: " + t.payment().productIdentifier +
         ", OrderId: " + Described(t.payment().applicationUsername);
}

}  // namespace platform
