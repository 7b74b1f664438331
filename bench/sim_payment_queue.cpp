// Start-up of the store's payment queue with the transactions an earlier process left unfinished:
// the file is read, the first observer is told of every one, the purchasing ones are settled
// (half approved, half failing), and the observer finishes each as the purchase bridge and a game
// do, until nothing is pending. The cost per transaction ("per_transaction") must stay flat
// from 1,000 to 100,000 transactions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sim/ios/RunLoop.h"
#include "sim/ios/StoreKit.h"

namespace {

namespace fs = std::filesystem;
using sim::PaymentQueue;
using sim::PaymentTransactionState;
using sim::TransactionPtr;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("reelhost-bench-queue-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A quarter each: purchasing (approved next), purchasing (failing next), purchased, failed.
void WriteLeftOvers(const fs::path& folder, size_t count) {
  std::ofstream out(folder / PaymentQueue::kFileName, std::ios::trunc);
  out << R"({"nextTransaction": 5000000, "history": [], "transactions": [)";
  for (size_t i = 0; i < count; ++i) {
    const int kind = static_cast<int>(i % 4);
    const int state = kind < 2 ? 0 : kind == 2 ? 1 : 2;
    out << (i ? "," : "") << R"({"productId": "coins.100", "applicationUsername": "order-)" << i
        << R"(", "quantity": 1, "state": )" << state;
    if (state != 0) out << R"(, "id": ")" << (1000000 + i) << '"';
    if (state == 2) out << R"(, "errorCode": 2)";
    out << R"(, "outcome": ")" << (kind == 1 ? "fail" : "approve") << R"(", "outcomeErrorCode": )"
        << (kind == 1 ? 2 : 0) << "}";
  }
  out << "]}";
}

class Finisher : public sim::PaymentTransactionObserver {
 public:
  void paymentQueueUpdatedTransactions(PaymentQueue& q, const std::vector<TransactionPtr>& ts) override {
    for (const auto& t : ts)
      if (t->transactionState() != PaymentTransactionState::Purchasing) q.finishTransaction(t);
  }
};

void BM_PaymentQueueStartUp(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  static const Folder folder;
  auto store = std::make_shared<sim::AppStore>();
  store->SetReceiptPath(folder.path / "receipt");
  sim::AppStore::Install(store);
  auto& loop = sim::MainRunLoop::Shared();
  loop.Clear();
  for (auto _ : state) {
    state.PauseTiming();
    WriteLeftOvers(folder.path, count);
    state.ResumeTiming();
    auto queue = std::make_shared<PaymentQueue>(folder.path);
    queue->addTransactionObserver(std::make_shared<Finisher>());
    loop.RunUntilIdle();
    if (!queue->transactions().empty()) state.SkipWithError("transactions left unfinished");
    benchmark::DoNotOptimize(queue->writes());
  }
  sim::AppStore::Install(nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  state.counters["per_transaction"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaymentQueueStartUp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
