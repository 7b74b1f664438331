#include "sim/ios/StoreKit.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/ios/MainBundle.h"
#include "sim/ios/PhoneFiles.h"
#include "sim/ios/RunLoop.h"

namespace sim {

namespace {
using Json = nlohmann::json;
constexpr std::string_view kStoreErrorDomain = "SKErrorDomain";
constexpr std::string_view kUrlErrorDomain = "NSURLErrorDomain";
constexpr std::string_view kReceiptHeader = "reelhost-receipt 1\n";

// ---- files ----

// A whole number that fits T, or nothing: a fraction, or a number out of T's range, is not one
// (converting those would be undefined behaviour).
template <class T>
std::optional<T> WholeNumber(const Json& j) {
  if (j.is_number_unsigned()) {
    if (const auto v = j.get<uint64_t>(); std::in_range<T>(v)) return static_cast<T>(v);
  } else if (j.is_number_integer()) {
    if (const auto v = j.get<int64_t>(); std::in_range<T>(v)) return static_cast<T>(v);
  }
  return std::nullopt;
}

// ---- outcomes as text (catalogue and queue file) ----

constexpr std::pair<std::string_view, StoreOutcome::Kind> kOutcomeNames[] = {
    {"approve", StoreOutcome::Kind::Approve}, {"fail", StoreOutcome::Kind::Fail},
    {"defer", StoreOutcome::Kind::DeferThenApprove}, {"cancel", StoreOutcome::Kind::Cancel},
    {"hold", StoreOutcome::Kind::Hold},
};

std::optional<StoreOutcome::Kind> OutcomeKind(std::string_view name) {
  for (const auto& [n, k] : kOutcomeNames)
    if (n == name) return k;
  return std::nullopt;
}

std::string_view OutcomeName(StoreOutcome::Kind kind) {
  for (const auto& [n, k] : kOutcomeNames)
    if (k == kind) return n;
  return "approve";
}

std::mutex& InstallMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<AppStore>& InstalledStore() {
  static std::shared_ptr<AppStore> store;
  return store;
}
std::shared_ptr<PaymentQueue>& InstalledQueue() {
  static std::shared_ptr<PaymentQueue> queue;
  return queue;
}
}  // namespace

// ---- catalogue ----

StoreCatalogue StoreCatalogue::FromText(std::string_view json, std::string_view origin) {
  auto fail = [&](const std::string& why) { return StoreCatalogueError(std::string(origin) + ": " + why); };
  Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw fail("not a JSON object");
  auto products = doc.find("products");
  if (products == doc.end() || !products->is_array()) throw fail("no \"products\" list");
  StoreCatalogue catalogue;
  size_t index = 0;
  for (const Json& p : *products) {
    std::string where = "product " + std::to_string(index++);
    if (!p.is_object()) throw fail(where + " is not an object");
    auto text = [&](const char* key, bool required) -> std::string {
      auto it = p.find(key);
      if (it == p.end()) {
        if (required) throw fail(where + " has no \"" + key + "\"");
        return "";
      }
      if (it->is_string()) return it->get<std::string>();
      if (it->is_number() && std::string_view(key) == "price") return it->dump();
      throw fail(where + ": \"" + key + "\" is not a text");
    };
    StoreProduct product{text("id", true), text("title", false), text("price", false)};
    if (product.productIdentifier.empty()) throw fail(where + " has an empty id");
    if (catalogue.Find(product.productIdentifier)) throw fail(where + " repeats the id " + product.productIdentifier);
    StoreOutcome outcome;
    if (std::string name = text("outcome", false); !name.empty()) {
      auto kind = OutcomeKind(name);
      if (!kind) throw fail(where + ": unknown outcome \"" + name + "\"");
      outcome.kind = *kind;
      if (*kind == StoreOutcome::Kind::Cancel) outcome.errorCode = SKErrorPaymentCancelled;
    }
    if (auto code = p.find("errorCode"); code != p.end()) {
      if (!code->is_number_integer()) throw fail(where + ": \"errorCode\" is not a whole number");
      outcome.errorCode = code->get<long>();
    }
    catalogue.Add(std::move(product), outcome);
  }
  return catalogue;
}

StoreCatalogue StoreCatalogue::FromFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  auto text = ReadWholeFile(path);
  if (!text) throw StoreCatalogueError("cannot read the store catalogue " + path.string());
  return FromText(*text, path.string());
}

void StoreCatalogue::Add(StoreProduct product, StoreOutcome outcome) {
  entries_.push_back({std::move(product), outcome});
}

const StoreProduct* StoreCatalogue::Find(std::string_view productId) const {
  for (const Entry& e : entries_)
    if (e.product.productIdentifier == productId) return &e.product;
  return nullptr;
}

StoreOutcome StoreCatalogue::OutcomeFor(std::string_view productId) const {
  for (const Entry& e : entries_)
    if (e.product.productIdentifier == productId) return e.outcome;
  return {};
}

// ---- the store's side ----

AppStore::AppStore(StoreCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

std::shared_ptr<AppStore> AppStore::Instance() {
  std::lock_guard lock(InstallMutex());
  return InstalledStore();
}

void AppStore::Install(std::shared_ptr<AppStore> store) {
  std::lock_guard lock(InstallMutex());
  InstalledStore() = std::move(store);
}

bool AppStore::paymentsAllowed() const {
  std::lock_guard lock(mutex_);
  return paymentsAllowed_;
}

void AppStore::SetPaymentsAllowed(bool allowed) {
  std::lock_guard lock(mutex_);
  paymentsAllowed_ = allowed;
}

void AppStore::ScriptOutcome(std::string productId, StoreOutcome outcome) {
  std::lock_guard lock(mutex_);
  scripted_[std::move(productId)].push_back(outcome);
}

StoreOutcome AppStore::TakeOutcome(std::string_view productId) {
  std::lock_guard lock(mutex_);
  auto it = scripted_.find(productId);
  if (it == scripted_.end() || it->second.empty()) return catalogue_.OutcomeFor(productId);
  StoreOutcome o = it->second.front();
  it->second.pop_front();
  return o;
}

void AppStore::FailProductsRequests(int count, long code) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) requestFailures_.push_back(code);
}

std::optional<long> AppStore::TakeProductsRequestFailure() {
  std::lock_guard lock(mutex_);
  if (requestFailures_.empty()) return std::nullopt;
  long code = requestFailures_.front();
  requestFailures_.pop_front();
  return code;
}

bool AppStore::writesReceipt() const {
  std::lock_guard lock(mutex_);
  return writesReceipt_;
}

void AppStore::SetWritesReceipt(bool on) {
  std::lock_guard lock(mutex_);
  writesReceipt_ = on;
}

std::optional<std::filesystem::path> AppStore::receiptPath() const {
  std::lock_guard lock(mutex_);
  return receiptPath_;
}

void AppStore::SetReceiptPath(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(mutex_);
  receiptPath_ = std::move(path);
}

std::filesystem::path AppStoreReceiptPath() {
  if (auto store = AppStore::Instance())
    if (auto path = store->receiptPath()) return *path;
  return MainBundle::Shared().resourcePath() / "StoreKit" / "receipt";
}

// ---- products requests ----

std::shared_ptr<ProductsRequest> ProductsRequest::Make(std::set<std::string> productIds) {
  return std::shared_ptr<ProductsRequest>(new ProductsRequest(std::move(productIds)));
}

void ProductsRequest::Start() {
  MainRunLoop::Shared().Post([self = shared_from_this()] { self->Answer(); });
}

void ProductsRequest::Answer() {
  if (cancelled_) return;
  auto delegate = delegate_.lock();
  auto store = AppStore::Instance();
  std::optional<long> failure = store ? store->TakeProductsRequestFailure() : NSURLErrorNotConnectedToInternet;
  if (!delegate) return;
  if (failure) {
    delegate->requestDidFailWithError(*this, StoreError{*failure, std::string(kUrlErrorDomain)});
    return;
  }
  ProductsResponse response;
  for (const std::string& id : ids_) {
    if (const StoreProduct* p = store->catalogue().Find(id))
      response.products.push_back(*p);
    else
      response.invalidProductIdentifiers.push_back(id);
  }
  delegate->productsRequestDidReceiveResponse(*this, response);
}

// ---- the payment queue ----

PaymentQueue::PaymentQueue(std::filesystem::path folder) : folder_(std::move(folder)), file_(folder_ / kFileName) {
  Load();
}

std::shared_ptr<PaymentQueue> PaymentQueue::Default() {
  std::lock_guard lock(InstallMutex());
  return InstalledQueue();
}

void PaymentQueue::InstallDefault(std::shared_ptr<PaymentQueue> queue) {
  std::lock_guard lock(InstallMutex());
  InstalledQueue() = std::move(queue);
}

bool PaymentQueue::canMakePayments() {
  auto store = AppStore::Instance();
  return store && store->paymentsAllowed();
}

void PaymentQueue::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto text = ReadWholeFile(file_);
  if (!text) throw PaymentQueueStoreError("cannot read the payment queue " + file_.string());
  auto damaged = [&] { return PaymentQueueStoreError("damaged payment queue file: " + file_.string()); };
  Json doc = Json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw damaged();
  // A whole number of T at `key`, `fallback` when the key is missing and allowed to be.
  auto number = [&]<class T>(const Json& j, const char* key, std::optional<T> fallback) -> T {
    const auto it = j.find(key);
    if (it == j.end()) {
      if (fallback) return *fallback;
      throw damaged();
    }
    if (auto v = WholeNumber<T>(*it)) return *v;
    throw damaged();
  };
  try {
    nextId_ = number(doc, "nextTransaction", std::optional<uint64_t>());
    for (const Json& j : doc.at("transactions")) {
      auto t = std::make_shared<PaymentTransaction>();
      t->queue_ = this;
      const int state = number(j, "state", std::optional<int>());
      if (state < 0 || state > 4) throw damaged();
      t->state_ = static_cast<PaymentTransactionState>(state);
      if (j.contains("id")) t->id_ = j.at("id").get<std::string>();
      t->payment_.productIdentifier = j.at("productId").get<std::string>();
      if (j.contains("applicationUsername")) t->payment_.applicationUsername = j.at("applicationUsername").get<std::string>();
      t->payment_.quantity = number(j, "quantity", std::optional<int>(1));
      if (j.contains("errorCode")) t->error_ = StoreError{number(j, "errorCode", std::optional<long>()), std::string(kStoreErrorDomain)};
      auto kind = OutcomeKind(j.value("outcome", std::string("approve")));
      if (!kind) throw damaged();
      t->outcome_ = {*kind, number(j, "outcomeErrorCode", std::optional<long>(0))};
      transactions_.push_back(t);
    }
    for (const Json& j : doc.at("history")) {
      Purchase p{j.at("id").get<std::string>(), j.at("productId").get<std::string>(), std::nullopt};
      if (j.contains("applicationUsername")) p.applicationUsername = j.at("applicationUsername").get<std::string>();
      history_.push_back(std::move(p));
    }
  } catch (const Json::exception&) {
    throw damaged();
  }
  leftOver_ = transactions_;
}

std::vector<TransactionPtr> PaymentQueue::transactions() const {
  if (finishedInPlace_ == 0) return transactions_;
  std::vector<TransactionPtr> live;
  live.reserve(transactions_.size() - finishedInPlace_);
  for (const TransactionPtr& t : transactions_)
    if (!t->finished_) live.push_back(t);
  return live;
}

void PaymentQueue::Store() {
  dirty_ = true;
  std::weak_ptr<PaymentQueue> self = weak_from_this();
  // Outside a turn, or for a queue no shared pointer holds (it cannot wait for the turn's
  // end), the file is written at once.
  if (!MainRunLoop::InTurn() || self.expired()) {
    Flush();
    return;
  }
  if (flushScheduled_) return;
  flushScheduled_ = true;
  MainRunLoop::Shared().AtEndOfTurn([self] {
    if (auto q = self.lock()) q->Flush();
  });
}

void PaymentQueue::Flush() {
  flushScheduled_ = false;
  if (finishedInPlace_ > 0) {
    std::erase_if(transactions_, [](const TransactionPtr& t) { return t->finished_; });
    finishedInPlace_ = 0;
  }
  if (dirty_) {
    Write();
    dirty_ = false;
  }
  if (receiptDirty_) {
    receiptDirty_ = false;
    WriteReceipt();
  }
}

void PaymentQueue::Write() {
  // Written as text, one entry per line, without building a document first: the file of a queue
  // with many transactions is written once per turn and must cost little per transaction.
  // Texts go through the JSON library's own escaping (which refuses invalid UTF-8, as before).
  std::string out;
  out.reserve(64 + 160 * transactions_.size() + 80 * history_.size());
  auto text = [&](std::string_view key, std::string_view value) {
    out += ", \"";
    out += key;
    out += "\": ";
    out += Json(std::string(value)).dump();
  };
  auto number = [&](std::string_view key, auto value) {
    out += ", \"";
    out += key;
    out += "\": ";
    out += std::to_string(value);
  };
  out += "{\"nextTransaction\": " + std::to_string(nextId_) + ",\n\"transactions\": [";
  bool first = true;
  for (const TransactionPtr& t : transactions_) {
    if (t->finished_) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"state\": " + std::to_string(static_cast<int>(t->state_));
    if (t->id_) text("id", *t->id_);
    text("productId", t->payment_.productIdentifier);
    if (t->payment_.applicationUsername) text("applicationUsername", *t->payment_.applicationUsername);
    number("quantity", t->payment_.quantity);
    if (t->error_) number("errorCode", t->error_->code);
    text("outcome", OutcomeName(t->outcome_.kind));
    number("outcomeErrorCode", t->outcome_.errorCode);
    out += "}";
  }
  out += "],\n\"history\": [";
  first = true;
  for (const Purchase& p : history_) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"id\": " + Json(p.transactionId).dump();
    text("productId", p.productId);
    if (p.applicationUsername) text("applicationUsername", *p.applicationUsername);
    out += "}";
  }
  out += "]}\n";
  ++writes_;
  if (!WriteFileAtomically(file_, out)) throw PaymentQueueStoreError("cannot write the payment queue " + file_.string());
}

std::string PaymentQueue::NextIdentifier() { return std::to_string(nextId_++); }

void PaymentQueue::addTransactionObserver(std::shared_ptr<PaymentTransactionObserver> observer) {
  if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
  if (observed_) return;
  observed_ = true;
  // The store picks up where the earlier process left off: left-over transactions are reported,
  // and payments it was still processing go on.
  std::weak_ptr<PaymentQueue> self = weak_from_this();
  std::vector<TransactionPtr> leftOver = std::exchange(leftOver_, {});
  if (leftOver.empty()) return;
  std::weak_ptr<PaymentTransactionObserver> target = observer;
  MainRunLoop::Shared().Post([self, target, leftOver] {
    auto q = self.lock();
    auto o = target.lock();
    if (!q) return;
    std::vector<TransactionPtr> live;
    for (const auto& t : leftOver)
      if (!t->finished_) live.push_back(t);
    if (o && !live.empty()) o->paymentQueueUpdatedTransactions(*q, live);
    for (const auto& t : live)
      if (t->state_ == PaymentTransactionState::Purchasing) q->ScheduleOutcome(t);
  });
}

void PaymentQueue::removeTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) {
  std::erase(observers_, observer);
}

void PaymentQueue::Notify(std::vector<TransactionPtr> transactions) {
  std::weak_ptr<PaymentQueue> self = weak_from_this();
  MainRunLoop::Shared().Post([self, transactions = std::move(transactions)] {
    auto q = self.lock();
    if (!q) return;
    auto observers = q->observers_;  // an observer may add or remove observers
    for (const auto& o : observers) o->paymentQueueUpdatedTransactions(*q, transactions);
  });
}

void PaymentQueue::addPayment(Payment payment) {
  auto t = std::make_shared<PaymentTransaction>();
  t->queue_ = this;
  t->payment_ = std::move(payment);
  auto store = AppStore::Instance();
  t->outcome_ = store ? store->TakeOutcome(t->payment_.productIdentifier) : StoreOutcome::Fail(SKErrorUnknown);
  transactions_.push_back(t);
  Store();
  Notify({t});
  ScheduleOutcome(t);
}

void PaymentQueue::ScheduleOutcome(const TransactionPtr& t) {
  if (t->outcome_.kind == StoreOutcome::Kind::Hold) return;
  // Posted after the report of the current state, so observers see each state in turn.
  std::weak_ptr<PaymentQueue> self = weak_from_this();
  MainRunLoop::Shared().Post([self, t] {
    if (auto q = self.lock()) q->ApplyOutcome(t);
  });
}

void PaymentQueue::ApplyOutcome(const TransactionPtr& t) {
  bool waiting = t->state_ == PaymentTransactionState::Purchasing || t->state_ == PaymentTransactionState::Deferred;
  if (t->finished_ || !waiting) return;
  switch (t->outcome_.kind) {
    case StoreOutcome::Kind::Hold:
      return;
    case StoreOutcome::Kind::DeferThenApprove:
      if (t->state_ == PaymentTransactionState::Purchasing) {
        t->state_ = PaymentTransactionState::Deferred;
        Store();
        Notify({t});
        ScheduleOutcome(t);  // approved at the turn after the deferral is reported
        return;
      }
      [[fallthrough]];
    case StoreOutcome::Kind::Approve: {
      t->state_ = PaymentTransactionState::Purchased;
      t->id_ = NextIdentifier();
      t->outcome_ = StoreOutcome::Approve();
      history_.push_back({*t->id_, t->payment_.productIdentifier, t->payment_.applicationUsername});
      if (auto store = AppStore::Instance(); store && store->writesReceipt()) receiptDirty_ = true;
      Store();
      break;
    }
    case StoreOutcome::Kind::Fail:
    case StoreOutcome::Kind::Cancel:
      t->state_ = PaymentTransactionState::Failed;
      t->id_ = NextIdentifier();
      t->error_ = StoreError{t->outcome_.errorCode, std::string(kStoreErrorDomain)};
      Store();
      break;
  }
  Notify({t});
}

void PaymentQueue::Settle(const TransactionPtr& t, StoreOutcome outcome) {
  if (!t || t->finished_ || t->state_ != PaymentTransactionState::Purchasing) return;
  t->outcome_ = outcome;
  Store();
  ScheduleOutcome(t);
}

void PaymentQueue::finishTransaction(const TransactionPtr& t) {
  if (!t || t->finished_ || t->queue_ != this) return;
  if (t->state_ == PaymentTransactionState::Purchasing)
    throw PaymentQueueUsageError("cannot finish a purchasing transaction");
  // It leaves transactions_ when the file is written, so that a turn finishing many stays linear.
  t->finished_ = true;
  ++finishedInPlace_;
  Store();
}

void PaymentQueue::restoreCompletedTransactions() {
  std::vector<TransactionPtr> restored;
  for (const Purchase& p : history_) {
    auto t = std::make_shared<PaymentTransaction>();
    t->queue_ = this;
    t->state_ = PaymentTransactionState::Restored;
    t->id_ = NextIdentifier();
    t->payment_ = Payment{p.productId, p.applicationUsername, 1};
    transactions_.push_back(t);
    restored.push_back(t);
  }
  Store();
  if (!restored.empty()) Notify(std::move(restored));
}

void PaymentQueue::WriteReceipt() {
  std::string text(kReceiptHeader);
  for (const Purchase& p : history_) text += p.transactionId + " " + p.productId + "\n";
  WriteFileAtomically(AppStoreReceiptPath(), text);
}

}  // namespace sim
