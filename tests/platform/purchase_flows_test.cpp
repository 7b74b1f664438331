// Purchase flows through the exported functions, as the store plays them: each case starts from
// a fresh phone with IAPInit done, plays its steps (turning the main run loop as the frames
// would) and must send exactly its documents, keys in order, and leave its transactions.
#include <gmock/gmock.h>

#include <functional>

#include "platform/ios/KeychainManager.h"
#include "tests/platform/PurchaseFixture.h"

using platform::KeychainManager;

namespace {

// Declared ahead because a Flow's steps take the fixture, while the fixture in turn is
// parameterised by Flow.
class PurchaseFlows;

// Transactions are numbered in the order they are created, including those that fail, so a flow
// with a single payment always expects this id.
constexpr const char* kFirstId = "1000000000000001";
constexpr const char* kSecondId = "1000000000000002";
// Stands for the receipt file's base64 text in an expected document.
constexpr const char* kReceipt = "$receipt";

// The documents are compared as a whole list, so their number and order are part of what a flow
// expects.
struct Flow {
  const char* name;
  std::function<void(PurchaseFlows&)> play;
  std::vector<core::JsonMap> documents;
  size_t unfinished = 0;                       // transactions left on the queue
  std::optional<std::string> keychainCoins100;  // the keychain's order id for coins.100 after
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Flow's namespace. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const Flow& flow, std::ostream* os) { *os << flow.name; }

// The using declarations make these members public, because the steps are free lambdas and not
// members of the fixture.
class PurchaseFlows : public platformtest::PurchaseFixture, public ::testing::WithParamInterface<Flow> {
 public:
  using PurchaseFixture::queue;
  using PurchaseFixture::Settle;
  using PurchaseFixture::store;
};

// Without an order the orderId key is left out altogether, which is not the same as an empty
// value.
core::JsonMap Purchased(const char* id, const char* product, std::optional<const char*> order) {
  core::JsonMap doc{{"response", "0"}, {"receipt", kReceipt}, {"transactionId", id}, {"productId", product}};
  if (order) doc.Set("orderId", *order);
  return doc;
}

// A refusal comes before any transaction exists, so it has neither a receipt nor a transactionId.
core::JsonMap Refused(const char* code, const char* product, const char* order) {
  return core::JsonMap{{"response", code}, {"productId", product}, {"orderId", order}};
}

void Buy(const char* product, const char* order) { IAPBuy(product, order); }

const Flow kFlows[] = {
    {"BuyAndApprove",
     [](PurchaseFlows& f) {
       Buy("coins.100", "order-1");
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", "order-1")}, 1, "order-1"},
    {"PaymentWithoutOrderTakesTheKeychainOrderId",
     [](PurchaseFlows& f) {
       // Saved before the payment is queued, since the order id is looked up when the document is
       // built and the payment brings none.
       KeychainManager::Save("coins.100", "order-k");
       f.queue->addPayment({"coins.100", std::nullopt, 1});
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", "order-k")}, 1, "order-k"},
    {"PaymentWithNeitherOrderIdLeavesOutTheKey",
     [](PurchaseFlows& f) {
       f.queue->addPayment({"coins.100", std::nullopt, 1});
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", std::nullopt)}, 1, std::nullopt},
    {"UnknownProduct",
     [](PurchaseFlows& f) {
       Buy("coins.nope", "order-1");
       f.Settle();
     },
     {Refused("3", "coins.nope", "order-1")}, 0, std::nullopt},
    {"SecondBuyWhileTheRequestIsPendingKeepsTheFirstOrderId",
     [](PurchaseFlows& f) {
       Buy("coins.100", "order-1");
       // Refused at once with 1, while the first products request is still unanswered, so this
       // refusal is sent ahead of the purchase. It must not overwrite order-1 in the keychain, or
       // the purchase would be linked to the wrong order.
       Buy("coins.100", "order-2");
       f.Settle();
     },
     {Refused("1", "coins.100", "order-2"), Purchased(kFirstId, "coins.100", "order-1")}, 1, "order-1"},
    {"BuyWhileATransactionIsUnfinished",
     [](PurchaseFlows& f) {
       Buy("coins.100", "order-1");
       f.Settle();
       // One unfinished transaction blocks purchases of all products, so coins.500 is refused with
       // 2 just like coins.100. Neither refusal touches the order id kept for coins.100.
       Buy("coins.500", "order-2");
       Buy("coins.100", "order-3");
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", "order-1"), Refused("2", "coins.500", "order-2"),
      Refused("2", "coins.100", "order-3")},
     1, "order-1"},
    {"FinishedPurchaseLetsTheNextOneStart",
     [](PurchaseFlows& f) {
       Buy("coins.100", "order-1");
       f.Settle();
       // Must come before the next purchase, which would otherwise be refused with 2.
       IAPFinish("coins.100", "order-1");
       Buy("coins.100", "order-2");
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", "order-1"), Purchased(kSecondId, "coins.100", "order-2")}, 1, "order-2"},
    {"PaymentFailsWithItsErrorCode",
     [](PurchaseFlows& f) {
       // The store's own code travels in "error" beside response 4. A failed transaction is
       // finished without the game's help, so none is left, yet its order id stays in the
       // keychain.
       f.store->ScriptOutcome("coins.100", sim::StoreOutcome::Fail(5));
       Buy("coins.100", "order-1");
       f.Settle();
     },
     {core::JsonMap{{"response", "4"}, {"error", "5"}, {"transactionId", kFirstId}, {"productId", "coins.100"},
                    {"orderId", "order-1"}}},
     0, "order-1"},
    {"CancelledPaymentFailsWithTheCancelCode",
     [](PurchaseFlows& f) {
       // The keychain field of a flow concerns coins.100 alone, so it is empty here although the
       // order belongs to vip.pass.
       Buy("vip.pass", "order-1");
       f.Settle();
     },
     {core::JsonMap{{"response", "4"}, {"error", "2"}, {"transactionId", kFirstId}, {"productId", "vip.pass"},
                    {"orderId", "order-1"}}},
     0, std::nullopt},
    {"OldSystemAnswersFiveFromEveryEntryPoint",
     [](PurchaseFlows& f) {
       // Changed after Init has succeeded, so each entry point must test the version itself. The
       // four calls give four documents, and the purchase is turned away before its order id is
       // saved.
       sim::SystemInfo::Shared().SetFoundationVersionNumber(1047.25);
       EXPECT_EQ(IAPCanMakePayment(), 0);
       Buy("coins.100", "order-1");
       IAPFinish("coins.100", "order-1");
       IAPCheckTransactions();
       f.Settle();
     },
     {core::JsonMap{{"response", "5"}}, core::JsonMap{{"response", "5"}}, core::JsonMap{{"response", "5"}},
      core::JsonMap{{"response", "5"}}},
     0, std::nullopt},
    {"RestoredIsFinishedSilently",
     [](PurchaseFlows& f) {
       Buy("coins.100", "order-1");
       f.Settle();
       IAPFinish("coins.100", "order-1");
       // The original is finished first, so what comes back is a restored transaction. It leaves
       // the queue without a second document that the game might credit.
       f.queue->restoreCompletedTransactions();
       f.Settle();
     },
     {Purchased(kFirstId, "coins.100", "order-1")}, 0, std::nullopt},
    {"DeferredThenApproved",
     [](PurchaseFlows& f) {
       f.store->ScriptOutcome("coins.100", sim::StoreOutcome::Defer());
       Buy("coins.100", "order-1");
       // Turn by turn: purchasing, then deferred (a new purchase is refused), then purchased.
       while (f.queue->transactions().empty() ||
              f.queue->transactions()[0]->transactionState() != sim::PaymentTransactionState::Deferred)
         sim::MainRunLoop::Shared().RunPending();
       // A deferred transaction still counts as unfinished, so this is refused with 2; the refusal
       // precedes the document of the purchase approved later.
       Buy("coins.500", "order-2");
       f.Settle();
     },
     {Refused("2", "coins.500", "order-2"), Purchased(kFirstId, "coins.100", "order-1")}, 1, "order-1"},
    {"FailedProductsRequestEndsThePendingState",
     [](PurchaseFlows& f) {
       // Only the next request fails. The second purchase goes through, which shows that the
       // failure cleared the pending state; otherwise it would be refused with 1.
       f.store->FailProductsRequests(1);
       Buy("coins.100", "order-1");
       f.Settle();
       Buy("coins.100", "order-2");
       f.Settle();
     },
     {core::JsonMap{{"response", "3"}, {"productId", "coins.100"}, {"orderId", "order-1"}, {"error", "-1009"}},
      Purchased(kFirstId, "coins.100", "order-2")},
     1, "order-2"},
    {"NoReceiptSendsNothingUntilACheckFindsOne",
     [](PurchaseFlows& f) {
       f.store->SetWritesReceipt(false);
       Buy("coins.100", "order-1");
       f.Settle();
       EXPECT_THAT(sim::SystemLog::Shared().Lines(), ::testing::Contains("ReceiptData ERROR"));
       // The purchase is approved, but without a receipt it is held back and stays on the queue,
       // where the later check can find it.
       EXPECT_TRUE(engine::TakeNativeMessages().empty());
       std::filesystem::create_directories(sim::AppStoreReceiptPath().parent_path());
       // The text names the transaction because the common check below looks for that id in the
       // decoded receipt.
       std::ofstream(sim::AppStoreReceiptPath()) << "receipt of 1000000000000001";
       IAPCheckTransactions();
     },
     {Purchased(kFirstId, "coins.100", "order-1")}, 1, "order-1"},
    {"CheckReportsEveryPurchasedUnfinishedTransaction",
     [](PurchaseFlows& f) {
       f.queue->addPayment({"coins.100", "order-a", 1});
       f.queue->addPayment({"coins.500", "order-b", 1});
       f.Settle();
       // Drops the two documents sent on approval, so the four expected come from the checks
       // alone: two transactions, each reported twice. Direct payments bypass IAPBuy, so no order
       // id is saved.
       engine::TakeNativeMessages();
       IAPCheckTransactions();
       IAPCheckTransactions();
     },
     {Purchased(kFirstId, "coins.100", "order-a"), Purchased(kSecondId, "coins.500", "order-b"),
      Purchased(kFirstId, "coins.100", "order-a"), Purchased(kSecondId, "coins.500", "order-b")},
     2, std::nullopt},
};

TEST_P(PurchaseFlows, SendTheirDocumentsAndLeaveTheirTransactions) {
  const Flow& flow = GetParam();
  Init();
  flow.play(*this);
  // A receipt is the file's base64 text as it was when sent: it lists that purchase.
  std::vector<core::JsonMap> sent = Documents();
  // The receipt's text depends on the file, so it is checked for its transaction id and then
  // replaced by the placeholder before the lists are compared.
  for (auto& doc : sent) {
    if (auto* r = doc.Find("receipt")) {
      auto bytes = sim::Base64Decode(r->AsString());
      ASSERT_TRUE(bytes) << r->AsString();
      EXPECT_THAT(*bytes, ::testing::HasSubstr(doc.At("transactionId").AsString()));
      *r = kReceipt;
    }
  }
  EXPECT_EQ(sent, flow.documents);
  EXPECT_EQ(Unfinished(), flow.unfinished);
  EXPECT_EQ(KeychainManager::Load("coins.100"), flow.keychainCoins100);
}

// The flow names become test names, so they must be unique and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, PurchaseFlows, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

}  // namespace
