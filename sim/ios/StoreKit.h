#pragma once
// The phone's store (StoreKit's shape): products requests answered from a catalogue, the default
// payment queue with its observers, payments, transactions and the App Store receipt.
//
// `AppStore` is the store's side: the catalogue (a JSON file, see StoreCatalogue), the payments
// switch, and the outcome of each payment (from the catalogue, or scripted by tests). The
// `PaymentQueue` is the device's side: transactions not yet finished are written to a file
// (atomically, before the change is reported) and come back to the first observer of the next
// process, as the real queue does after the application was killed. Changes made during a turn
// of the main run loop (outcomes, and the finishes observers make when told) are written once,
// at the end of that turn, before any observer hears of them; a change made outside a turn is
// written at once. Every callback, of requests
// and of the queue alike, is delivered on the main run loop (sim/ios/RunLoop.h), one step per
// turn: a payment is reported purchasing at one turn and settled at the next.
//
// Main thread only, except Install/Current.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// StoreKit's error codes the stand-in gives.
inline constexpr long SKErrorUnknown = 0;
inline constexpr long SKErrorPaymentCancelled = 2;
inline constexpr long SKErrorPaymentNotAllowed = 4;
// A products request that could not reach the store (the URL loading system's code).
inline constexpr long NSURLErrorNotConnectedToInternet = -1009;

// The catalogue file is not a JSON object of products, or a product is malformed.
class StoreCatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The queue's file exists but cannot be read as one; it is left untouched.
class PaymentQueueStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call the real queue answers with an exception (finishing a transaction still purchasing).
class PaymentQueueUsageError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct StoreProduct {
  std::string productIdentifier;
  std::string localizedTitle;
  std::string price;  // decimal text, as the catalogue gives it
  bool operator==(const StoreProduct&) const = default;
};

// How a payment ends: approved; failed with an error code; deferred (ask to buy) and approved
// one turn later; cancelled by the user (failed, SKErrorPaymentCancelled); or held purchasing
// until a test settles it.
struct StoreOutcome {
  enum class Kind { Approve, Fail, DeferThenApprove, Cancel, Hold };
  Kind kind = Kind::Approve;
  long errorCode = 0;

  static StoreOutcome Approve() { return {}; }
  static StoreOutcome Fail(long code) { return {Kind::Fail, code}; }
  static StoreOutcome Defer() { return {Kind::DeferThenApprove, 0}; }
  static StoreOutcome Cancel() { return {Kind::Cancel, SKErrorPaymentCancelled}; }
  static StoreOutcome Hold() { return {Kind::Hold, 0}; }
  bool operator==(const StoreOutcome&) const = default;
};

// The products the store sells, read from a JSON file:
//   {"products": [{"id": "coins.100", "title": "100 coins", "price": "0.99",
//                  "outcome": "approve" | "fail" | "defer" | "cancel" | "hold",
//                  "errorCode": 0}]}
// "price" may be a number or a text; "outcome" (default "approve") and "errorCode" (for "fail";
// default SKErrorUnknown) are optional.
class StoreCatalogue {
 public:
  static constexpr std::string_view kFileName = "StoreCatalogue.json";

  StoreCatalogue() = default;
  // Throws StoreCatalogueError.
  static StoreCatalogue FromText(std::string_view json, std::string_view origin = "catalogue");
  // A missing file is an empty catalogue; throws StoreCatalogueError for one that cannot be read.
  static StoreCatalogue FromFile(const std::filesystem::path& path);

  void Add(StoreProduct product, StoreOutcome outcome = {});
  const StoreProduct* Find(std::string_view productId) const;
  StoreOutcome OutcomeFor(std::string_view productId) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    StoreProduct product;
    StoreOutcome outcome;
  };
  std::vector<Entry> entries_;
};

// The store's side, process-wide once installed.
class AppStore {
 public:
  explicit AppStore(StoreCatalogue catalogue = {});
  static std::shared_ptr<AppStore> Instance();
  static void Install(std::shared_ptr<AppStore> store);

  const StoreCatalogue& catalogue() const { return catalogue_; }
  bool paymentsAllowed() const;
  void SetPaymentsAllowed(bool allowed);

  // The next payment of the product ends this way instead of as the catalogue says (in order
  // when scripted more than once).
  void ScriptOutcome(std::string productId, StoreOutcome outcome);
  StoreOutcome TakeOutcome(std::string_view productId);
  // The next `count` products requests fail with the error code (the store is unreachable).
  void FailProductsRequests(int count, long code = NSURLErrorNotConnectedToInternet);
  std::optional<long> TakeProductsRequestFailure();
  // Whether a purchase rewrites the receipt file (tests turn it off to have no receipt).
  bool writesReceipt() const;
  void SetWritesReceipt(bool on);
  // Where the receipt file lives when not in the bundle folder (the host keeps it beside the
  // payment queue's file, out of the content folders).
  std::optional<std::filesystem::path> receiptPath() const;
  void SetReceiptPath(std::optional<std::filesystem::path> path);

 private:
  mutable std::mutex mutex_;
  StoreCatalogue catalogue_;
  bool paymentsAllowed_ = true;
  bool writesReceipt_ = true;
  std::map<std::string, std::deque<StoreOutcome>, std::less<>> scripted_;
  std::deque<long> requestFailures_;
  std::optional<std::filesystem::path> receiptPath_;
};

// The App Store receipt: <bundle folder>/StoreKit/receipt, or where the installed store says.
std::filesystem::path AppStoreReceiptPath();

// ---- products requests ----

struct ProductsResponse {
  std::vector<StoreProduct> products;              // in the order the ids were asked for
  std::vector<std::string> invalidProductIdentifiers;
};

struct StoreError {
  long code = SKErrorUnknown;
  std::string domain;
};

class ProductsRequest;

class ProductsRequestDelegate {
 public:
  virtual ~ProductsRequestDelegate() = default;
  virtual void productsRequestDidReceiveResponse(ProductsRequest& request, const ProductsResponse& response) = 0;
  virtual void requestDidFailWithError(ProductsRequest&, const StoreError&) {}
};

// A request for some product ids. Once started it keeps itself alive until it has answered (the
// answer comes at the next turn of the main run loop); the delegate is held weakly.
class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
 public:
  static std::shared_ptr<ProductsRequest> Make(std::set<std::string> productIds);
  void SetDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) { delegate_ = std::move(delegate); }
  void Start();
  // No answer will come.
  void Cancel() { cancelled_ = true; }
  const std::set<std::string>& productIdentifiers() const { return ids_; }

 private:
  explicit ProductsRequest(std::set<std::string> ids) : ids_(std::move(ids)) {}
  void Answer();
  std::set<std::string> ids_;
  std::weak_ptr<ProductsRequestDelegate> delegate_;
  bool cancelled_ = false;
};

// ---- payments and the queue ----

enum class PaymentTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct Payment {
  std::string productIdentifier;
  std::optional<std::string> applicationUsername;
  int quantity = 1;
};

class PaymentQueue;

class PaymentTransaction {
 public:
  PaymentTransactionState transactionState() const { return state_; }
  // Set once the transaction is purchased, restored or failed.
  const std::optional<std::string>& transactionIdentifier() const { return id_; }
  const Payment& payment() const { return payment_; }
  const std::optional<StoreError>& error() const { return error_; }

 private:
  friend class PaymentQueue;
  const PaymentQueue* queue_ = nullptr;  // the queue it is on
  PaymentTransactionState state_ = PaymentTransactionState::Purchasing;
  std::optional<std::string> id_;
  Payment payment_;
  std::optional<StoreError> error_;
  StoreOutcome outcome_;       // what the store does next while purchasing
  bool finished_ = false;
};

using TransactionPtr = std::shared_ptr<PaymentTransaction>;

class PaymentQueue;

class PaymentTransactionObserver {
 public:
  virtual ~PaymentTransactionObserver() = default;
  virtual void paymentQueueUpdatedTransactions(PaymentQueue& queue, const std::vector<TransactionPtr>& transactions) = 0;
};

class PaymentQueue : public std::enable_shared_from_this<PaymentQueue> {
 public:
  static constexpr std::string_view kFileName = "transactions.json";

  // Loads the transactions left unfinished in folder/transactions.json (none when the file does
  // not exist); the folder is made when first written. Throws PaymentQueueStoreError.
  explicit PaymentQueue(std::filesystem::path folder);

  // The process's default queue, or null before one is installed.
  static std::shared_ptr<PaymentQueue> Default();
  static void InstallDefault(std::shared_ptr<PaymentQueue> queue);
  // The installed store allows payments (false without a store).
  static bool canMakePayments();

  // The first observer of the process also gets, at the next turn, the transactions left over
  // from an earlier one. Adding an observer the queue holds already changes nothing.
  void addTransactionObserver(std::shared_ptr<PaymentTransactionObserver> observer);
  void removeTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);
  size_t observerCount() const { return observers_.size(); }

  void addPayment(Payment payment);
  // Takes the transaction off the queue (and off the file). Throws PaymentQueueUsageError for
  // one still purchasing; a transaction finished before, or not of this queue, changes nothing.
  void finishTransaction(const TransactionPtr& transaction);
  // Every finished purchase comes back as a restored transaction.
  void restoreCompletedTransactions();
  // The transactions not yet finished, oldest first.
  std::vector<TransactionPtr> transactions() const;

  // Tests: ends a transaction held purchasing, as the outcome says (at the next turn).
  void Settle(const TransactionPtr& transaction, StoreOutcome outcome);
  const std::filesystem::path& file() const { return file_; }
  // Writes what changed now (the end of a turn does it by itself). Throws PaymentQueueStoreError.
  void Flush();
  // How many times the file was written (tests check how often).
  size_t writes() const { return writes_; }

 private:
  struct Purchase {
    std::string transactionId, productId;
    std::optional<std::string> applicationUsername;
  };
  void Load();
  // Marks the file to be written: at the end of the running turn, or at once outside one.
  void Store();
  void Write();
  void Notify(std::vector<TransactionPtr> transactions);
  void ScheduleOutcome(const TransactionPtr& t);
  void ApplyOutcome(const TransactionPtr& t);
  std::string NextIdentifier();
  void WriteReceipt();

  std::filesystem::path folder_, file_;
  std::vector<std::shared_ptr<PaymentTransactionObserver>> observers_;
  std::vector<TransactionPtr> transactions_;  // finished ones leave it when the file is written
  size_t finishedInPlace_ = 0;               // finished but still in transactions_
  std::vector<TransactionPtr> leftOver_;  // from an earlier process, for the first observer
  std::vector<Purchase> history_;         // finished purchases, for restoring
  uint64_t nextId_ = 1000000000000001;
  bool observed_ = false;
  bool dirty_ = false, receiptDirty_ = false, flushScheduled_ = false;
  size_t writes_ = 0;
};

}  // namespace sim
