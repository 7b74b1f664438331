// The store stand-in: its catalogue file, products requests, the payment queue's states turn by
// turn on the main run loop, and the queue's file across processes.
#include "sim/ios/StoreKit.h"

#include <gmock/gmock.h>

#include <fstream>

#include "sim/ios/MainBundle.h"
#include "sim/ios/RunLoop.h"
#include "tests/support/TempDir.h"

using namespace sim;
using reelhost::test::TempDir;

namespace {

struct BadCatalogue {
  const char* name;
  const char* text;
};

class BadCatalogueTest : public ::testing::TestWithParam<BadCatalogue> {};

TEST_P(BadCatalogueTest, IsAClearError) {
  EXPECT_THROW(StoreCatalogue::FromText(GetParam().text), StoreCatalogueError);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCatalogueTest,
                         ::testing::Values(BadCatalogue{"NotJson", "{"}, BadCatalogue{"NotAnObject", "[]"},
                                           BadCatalogue{"NoProducts", R"({"items": []})"},
                                           BadCatalogue{"ProductWithoutId", R"({"products": [{"title": "x"}]})"},
                                           BadCatalogue{"RepeatedId", R"({"products": [{"id": "a"}, {"id": "a"}]})"},
                                           BadCatalogue{"UnknownOutcome", R"({"products": [{"id": "a", "outcome": "maybe"}]})"},
                                           BadCatalogue{"FractionalErrorCode",
                                                        R"({"products": [{"id": "a", "outcome": "fail", "errorCode": 1.5}]})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreCatalogue, ReadsProductsWithTheirOutcomes) {
  auto c = StoreCatalogue::FromText(R"({"products": [
    {"id": "a", "title": "A", "price": 0.99},
    {"id": "b", "title": "B", "price": "1.99", "outcome": "fail", "errorCode": 3},
    {"id": "c", "outcome": "cancel"}]})");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(*c.Find("a"), (StoreProduct{"a", "A", "0.99"}));
  EXPECT_EQ(c.OutcomeFor("a"), StoreOutcome::Approve());
  EXPECT_EQ(c.OutcomeFor("b"), StoreOutcome::Fail(3));
  EXPECT_EQ(c.OutcomeFor("c"), StoreOutcome::Cancel());
  EXPECT_EQ(c.Find("z"), nullptr);
}

TEST(StoreCatalogue, MissingFileIsEmpty) {
  TempDir dir;
  EXPECT_EQ(StoreCatalogue::FromFile(dir.path / "none.json").size(), 0u);
}

class Recorder : public ProductsRequestDelegate, public PaymentTransactionObserver {
 public:
  void productsRequestDidReceiveResponse(ProductsRequest&, const ProductsResponse& r) override { responses.push_back(r); }
  void requestDidFailWithError(ProductsRequest&, const StoreError& e) override { failures.push_back(e.code); }
  void paymentQueueUpdatedTransactions(PaymentQueue&, const std::vector<TransactionPtr>& ts) override {
    for (const auto& t : ts) states.push_back(t->transactionState());
  }
  std::vector<ProductsResponse> responses;
  std::vector<long> failures;
  std::vector<PaymentTransactionState> states;
};

class StoreKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainRunLoop::Shared().Clear();
    MainBundle::Shared().SetResourcePath(dir.path / "bundle");
    store = std::make_shared<AppStore>(StoreCatalogue::FromText(R"({"products": [{"id": "a"}, {"id": "b"}]})"));
    AppStore::Install(store);
    recorder = std::make_shared<Recorder>();
  }
  void TearDown() override {
    MainRunLoop::Shared().Clear();
    AppStore::Install(nullptr);
    MainBundle::Shared().SetResourcePath({});
  }
  std::shared_ptr<PaymentQueue> Queue() { return std::make_shared<PaymentQueue>(dir.path / "queue"); }

  TempDir dir;
  std::shared_ptr<AppStore> store;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(StoreKitTest, ProductsRequestAnswersAtTheNextTurnWithUnknownIdsMissing) {
  auto request = ProductsRequest::Make({"a", "zzz"});
  request->SetDelegate(recorder);
  request->Start();
  request.reset();  // a started request keeps itself alive until it answers
  EXPECT_TRUE(recorder->responses.empty());
  MainRunLoop::Shared().RunPending();
  ASSERT_EQ(recorder->responses.size(), 1u);
  ASSERT_EQ(recorder->responses[0].products.size(), 1u);
  EXPECT_EQ(recorder->responses[0].products[0].productIdentifier, "a");
  EXPECT_EQ(recorder->responses[0].invalidProductIdentifiers, std::vector<std::string>{"zzz"});
}

TEST_F(StoreKitTest, ProductsRequestFailsWhenTheStoreIsUnreachable) {
  store->FailProductsRequests(1);
  for (int i = 0; i < 2; ++i) {
    auto request = ProductsRequest::Make({"a"});
    request->SetDelegate(recorder);
    request->Start();
  }
  MainRunLoop::Shared().RunUntilIdle();
  EXPECT_EQ(recorder->failures, std::vector<long>{NSURLErrorNotConnectedToInternet});
  EXPECT_EQ(recorder->responses.size(), 1u);
}

TEST_F(StoreKitTest, PaymentIsReportedPurchasingThenPurchasedAndWritesTheReceipt) {
  auto queue = Queue();
  queue->addTransactionObserver(recorder);
  queue->addPayment({"a", "order-1", 1});
  MainRunLoop::Shared().RunPending();
  EXPECT_EQ(recorder->states, std::vector{PaymentTransactionState::Purchasing});
  MainRunLoop::Shared().RunPending();
  EXPECT_EQ(recorder->states, (std::vector{PaymentTransactionState::Purchasing, PaymentTransactionState::Purchased}));
  auto t = queue->transactions().at(0);
  EXPECT_EQ(t->transactionIdentifier(), "1000000000000001");
  EXPECT_EQ(t->payment().applicationUsername, "order-1");
  std::ifstream receipt(AppStoreReceiptPath());
  EXPECT_TRUE(receipt.good()) << AppStoreReceiptPath();
}

TEST_F(StoreKitTest, FinishingAPurchasingTransactionIsAnError) {
  store->ScriptOutcome("a", StoreOutcome::Hold());
  auto queue = Queue();
  queue->addPayment({"a", std::nullopt, 1});
  MainRunLoop::Shared().RunUntilIdle();
  auto t = queue->transactions().at(0);
  EXPECT_THROW(queue->finishTransaction(t), PaymentQueueUsageError);
  queue->Settle(t, StoreOutcome::Approve());
  MainRunLoop::Shared().RunUntilIdle();
  queue->finishTransaction(t);
  EXPECT_TRUE(queue->transactions().empty());
  queue->finishTransaction(t);  // a second time changes nothing
}

TEST_F(StoreKitTest, UnfinishedTransactionsComeBackToTheFirstObserverOfTheNextProcess) {
  {
    auto queue = Queue();
    queue->addPayment({"a", "order-1", 1});
    queue->addPayment({"b", "order-2", 1});
    MainRunLoop::Shared().RunUntilIdle();
    queue->finishTransaction(queue->transactions().at(0));
  }
  MainRunLoop::Shared().Clear();
  auto queue = Queue();
  ASSERT_EQ(queue->transactions().size(), 1u);
  queue->addTransactionObserver(recorder);
  auto second = std::make_shared<Recorder>();
  queue->addTransactionObserver(second);
  MainRunLoop::Shared().RunUntilIdle();
  EXPECT_EQ(recorder->states, std::vector{PaymentTransactionState::Purchased});
  EXPECT_TRUE(second->states.empty());
  EXPECT_EQ(queue->transactions()[0]->payment().applicationUsername, "order-2");
  // Identifiers go on from the earlier process.
  queue->addPayment({"a", "order-3", 1});
  MainRunLoop::Shared().RunUntilIdle();
  EXPECT_EQ(queue->transactions().back()->transactionIdentifier(), "1000000000000003");
}

// A queue file that does not hold what the queue writes is a clear error and is left as it was;
// numbers that are fractions or out of range are refused before any conversion.
TEST_F(StoreKitTest, DamagedQueueFileIsAClearErrorAndStaysUntouched) {
  const std::string good = R"({"productId": "a", "state": 1, "quantity": 1})";
  const char* damagedFiles[] = {
      R"({"nextTransaction": 5, "transactions": [{"state": 9}]})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1e300}], "history": []})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1.5}], "history": []})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1, "quantity": 1e300}], "history": []})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1, "quantity": 4294967296}], "history": []})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1, "errorCode": 1e30}], "history": []})",
      R"({"nextTransaction": 5, "transactions": [{"productId": "a", "state": 1, "outcomeErrorCode": "x"}], "history": []})",
      R"({"nextTransaction": -1, "transactions": [], "history": []})",
      R"({"nextTransaction": 2.5, "transactions": [], "history": []})",
      R"({"transactions": [], "history": []})",
  };
  std::filesystem::create_directories(dir.path / "queue");
  const auto file = dir.path / "queue" / PaymentQueue::kFileName;
  for (const char* text : damagedFiles) {
    std::ofstream(file, std::ios::trunc) << text;
    EXPECT_THROW(Queue(), PaymentQueueStoreError) << text;
    std::ifstream in(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), text);
  }
  std::ofstream(file, std::ios::trunc) << R"({"nextTransaction": 18446744073709551615, "transactions": [)" << good
                                       << R"(], "history": []})";
  EXPECT_EQ(Queue()->transactions().size(), 1u) << "the largest identifier and a plain transaction read";
}

// A queue file an earlier process left: `count` unfinished transactions, a quarter each still
// purchasing (approved next), purchasing (failing next), purchased and failed.
void WriteLeftOvers(const std::filesystem::path& folder, size_t count) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / PaymentQueue::kFileName, std::ios::trunc);
  out << R"({"nextTransaction": 5000000, "history": [], "transactions": [)";
  for (size_t i = 0; i < count; ++i) {
    const int kind = static_cast<int>(i % 4);
    const int state = kind < 2 ? 0 : kind == 2 ? 1 : 2;
    out << (i ? "," : "") << R"({"productId": "a", "applicationUsername": "order-)" << i << R"(", "state": )" << state;
    if (state != 0) out << R"(, "id": ")" << i << '"';
    if (state == 2) out << R"(, "errorCode": 2)";
    out << R"(, "outcome": ")" << (kind == 1 ? "fail" : "approve") << R"(", "outcomeErrorCode": )" << (kind == 1 ? 2 : 0)
        << "}";
  }
  out << "]}";
}

// The observer the purchase bridge is, with a game that finishes each purchase when told.
class Finisher : public PaymentTransactionObserver {
 public:
  void paymentQueueUpdatedTransactions(PaymentQueue& q, const std::vector<TransactionPtr>& ts) override {
    for (const auto& t : ts) {
      ++reports;
      if (t->transactionState() != PaymentTransactionState::Purchasing) q.finishTransaction(t);
    }
  }
  size_t reports = 0;
};

// What a queue holds, as a text to compare: state, id and order of each transaction.
std::string Described(const PaymentQueue& q) {
  std::string out;
  for (const auto& t : q.transactions())
    out += std::to_string(static_cast<int>(t->transactionState())) + ":" + t->transactionIdentifier().value_or("-") +
           ":" + t->payment().applicationUsername.value_or("-") + " ";
  return out;
}

TEST_F(StoreKitTest, StartUpWritesTheFileOncePerTurnHoweverManyTransactions) {
  constexpr size_t kCount = 200;
  WriteLeftOvers(dir.path / "queue", kCount);
  auto queue = Queue();
  ASSERT_EQ(queue->transactions().size(), kCount);
  auto finisher = std::make_shared<Finisher>();
  queue->addTransactionObserver(finisher);
  const size_t turns = MainRunLoop::Shared().RunUntilIdle();
  EXPECT_EQ(finisher->reports, kCount + kCount / 2) << "the left-overs, then the outcomes of the purchasing ones";
  EXPECT_TRUE(queue->transactions().empty());
  EXPECT_LE(queue->writes(), turns) << "one write per turn that changed the queue, not one per transaction";
  EXPECT_TRUE(Queue()->transactions().empty()) << "the file holds what the queue holds";
  std::ifstream receipt(AppStoreReceiptPath());
  EXPECT_TRUE(receipt.good()) << "the approvals wrote the receipt";
}

// The process may be killed between any two turns: the file then holds the queue as it stood,
// and no observer was told of a change the file does not hold yet.
TEST_F(StoreKitTest, AKillBetweenAnyTwoTurnsLosesNothing) {
  WriteLeftOvers(dir.path / "queue", 12);
  auto queue = Queue();
  auto finisher = std::make_shared<Finisher>();
  queue->addTransactionObserver(finisher);
  queue->addPayment({"b", "order-new", 1});  // outside a turn: written at once
  EXPECT_EQ(Described(*Queue()), Described(*queue));
  for (int turn = 0; MainRunLoop::Shared().pending() > 0; ++turn) {
    MainRunLoop::Shared().RunPending();
    EXPECT_EQ(Described(*Queue()), Described(*queue)) << "after turn " << turn;
  }
  EXPECT_TRUE(queue->transactions().empty());
}

TEST(MainRunLoop, EndOfTurnWorkRunsOnceAfterTheTurnsBlocksEvenWhenOneFails) {
  auto& loop = MainRunLoop::Shared();
  loop.Clear();
  std::vector<std::string> order;
  loop.Post([&] {
    EXPECT_TRUE(MainRunLoop::InTurn());
    order.push_back("block 1");
    loop.AtEndOfTurn([&] {
      EXPECT_FALSE(MainRunLoop::InTurn());
      order.push_back("end");
    });
  });
  loop.Post([&] { order.push_back("block 2"); });
  loop.RunPending();
  EXPECT_EQ(order, (std::vector<std::string>{"block 1", "block 2", "end"}));
  loop.Post([&] { loop.AtEndOfTurn([&] { order.push_back("end after a failure"); }); });
  loop.Post([] { throw std::runtime_error("block failed"); });
  EXPECT_THROW(loop.RunPending(), std::runtime_error);
  EXPECT_EQ(order.back(), "end after a failure");
  loop.RunPending();
  EXPECT_EQ(order.size(), 4u) << "end-of-turn work runs once";
}

TEST(MainRunLoop, EveryPieceOfEndOfTurnWorkRunsWhenOneFails) {
  auto& loop = MainRunLoop::Shared();
  loop.Clear();
  bool second = false;
  loop.AtEndOfTurn([] { throw std::runtime_error("write failed"); });
  loop.AtEndOfTurn([&] { second = true; });
  EXPECT_THROW(loop.RunPending(), std::runtime_error);
  EXPECT_TRUE(second);
}

TEST(MainRunLoop, AStopEndsTheTurnBeforeTheNextBlockAndKeepsTheRest) {
  auto& loop = MainRunLoop::Shared();
  loop.Clear();
  std::vector<int> order;
  bool stop = false;
  loop.Post([&] {
    order.push_back(1);
    stop = true;
  });
  loop.Post([&] { order.push_back(2); });
  loop.AtEndOfTurn([&] { order.push_back(0); });
  EXPECT_EQ(loop.RunPending([&] { return stop; }), 1u);
  EXPECT_EQ(order, (std::vector{1, 0})) << "the end-of-turn work still runs";
  EXPECT_EQ(loop.pending(), 1u);
  loop.RunPending();
  EXPECT_EQ(order, (std::vector{1, 0, 2}));
}

TEST(MainRunLoop, BlocksPostedDuringATurnWaitForTheNext) {
  auto& loop = MainRunLoop::Shared();
  loop.Clear();
  std::vector<int> order;
  loop.Post([&] {
    order.push_back(1);
    loop.Post([&] { order.push_back(3); });
  });
  loop.Post([&] { order.push_back(2); });
  EXPECT_EQ(loop.RunPending(), 2u);
  EXPECT_EQ(order, (std::vector{1, 2}));
  loop.RunPending();
  EXPECT_EQ(order, (std::vector{1, 2, 3}));
}

TEST(MainRunLoop, AFailingBlockLeavesTheRestForTheNextTurn) {
  auto& loop = MainRunLoop::Shared();
  loop.Clear();
  std::vector<int> order;
  loop.Post([&] { order.push_back(1); });
  loop.Post([] { throw std::runtime_error("block failed"); });
  loop.Post([&] { order.push_back(3); });
  EXPECT_THROW(loop.RunPending(), std::runtime_error);
  EXPECT_EQ(loop.pending(), 1u);
  loop.RunPending();
  EXPECT_EQ(order, (std::vector{1, 3}));
}

}  // namespace
