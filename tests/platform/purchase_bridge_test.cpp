// The purchase bridge beyond single flows: the application killed mid-purchase and started
// again, orders of the same product finished one by one, the exact text of a document, what
// reaches the system log, the version test, and the entry points before IAPInit.
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "platform/ios/KeychainManager.h"
#include "platform/ios/NativeText.h"
#include "tests/platform/PurchaseFixture.h"

using platform::KeychainManager;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The asserts below rely on Documents() handing over only what arrived since its last call: a
// repeated call that comes back empty means nothing new was sent, not that nothing was ever sent.
class PurchaseBridgeTest : public platformtest::PurchaseFixture {
 protected:
  // The game's side: credits an order once per transaction (the server keeps what it credited),
  // then finishes it, unless the process is "killed" before it gets there.
  struct Game {
    // A count rather than a flag, so a second credit for the same order shows as 2 when the map is
    // compared.
    std::map<std::string, int> credits;  // order id -> times credited
    std::set<std::string> creditedTransactions;
    // Passing finish as false stops after the credit, which leaves the transaction in the queue as
    // a kill at that point would. A document whose response is not "0" is neither credited nor
    // finished.
    void Handle(const core::JsonMap& doc, bool finish = true) {
      if (doc.At("response").AsString() != "0") return;
      // insert().second is true only for a transaction id not seen before. When the document for
      // order-1 comes twice with one transaction id, the first raises credits["order-1"] to 1 and
      // the second leaves it there.
      if (creditedTransactions.insert(doc.At("transactionId").AsString()).second) ++credits[doc.At("orderId").AsString()];
      // Finishing stands outside the credit test on purpose: a purchase credited before the kill
      // must still be finished when it returns, or it would be reported after each later start.
      if (finish) IAPFinish(doc.At("productId").AsString().c_str(), doc.At("orderId").AsString().c_str());
    }
  };
};

// Where the first run ends: after the store approved (the document never reached the game), or
// after the game credited the purchase but before it finished it.
enum class KillPoint { BeforeTheGameSawIt, AfterCreditBeforeFinish };

class KilledPurchase : public PurchaseBridgeTest, public ::testing::WithParamInterface<KillPoint> {};

// Three runs share one Game, which plays the server's memory and so outlives the restarts. The
// first run buys and is cut off, the second reports the purchase again and finishes it, the third
// must stay silent.
TEST_P(KilledPurchase, ComesBackAfterTheRestartAndIsCreditedOnce) {
  Game game;
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  auto first = Documents();
  ASSERT_EQ(first.size(), 1u);
  // For the other kill point the document is read from the bridge but never given to the game, so
  // the credit must come from the second run alone.
  if (GetParam() == KillPoint::AfterCreditBeforeFinish) game.Handle(first[0], /*finish=*/false);

  Restart();
  Settle();
  auto again = Documents();
  ASSERT_EQ(again.size(), 1u) << "the unfinished purchase is reported to the new observer";
  EXPECT_EQ(again[0].At("orderId").AsString(), "order-1");
  // The game tells a repeat from a new purchase by this id. With a fresh id after the restart, the
  // AfterCreditBeforeFinish case would end with two credits.
  EXPECT_EQ(again[0].At("transactionId"), first[0].At("transactionId"));
  game.Handle(again[0]);
  EXPECT_EQ(Unfinished(), 0u);

  Restart();
  Settle();
  // The explicit check is a second way for a purchase to be reported, besides the new observer's
  // start, so both must find nothing.
  IAPCheckTransactions();
  EXPECT_TRUE(Documents().empty()) << "a finished purchase never comes back";
  EXPECT_EQ(game.credits, (std::map<std::string, int>{{"order-1", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Points, KilledPurchase,
                         ::testing::Values(KillPoint::BeforeTheGameSawIt, KillPoint::AfterCreditBeforeFinish),
                         [](const auto& info) {
                           // The names replace the running index that googletest would otherwise
                           // put into the test name.
                           return info.param == KillPoint::BeforeTheGameSawIt ? "BeforeTheGameSawIt" : "AfterCreditBeforeFinish";
                         });

// The store's answer arrives only in the second run, so the order id in the document has to
// survive the restart along with the transaction.
TEST_F(PurchaseBridgeTest, KilledWhileThePaymentWasProcessingCompletesAfterTheRestart) {
  store->ScriptOutcome("coins.100", sim::StoreOutcome::Hold());
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  ASSERT_EQ(Unfinished(), 1u);
  Restart();
  Settle();
  // A payment that is still being processed is no result, so the restart alone sends no document.
  EXPECT_TRUE(Documents().empty());
  queue->Settle(queue->transactions().at(0), sim::StoreOutcome::Approve());
  Settle();
  auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].At("orderId").AsString(), "order-1");
}

TEST_F(PurchaseBridgeTest, TwoOrdersOfOneProductAreFinishedEachOnItsOwn) {
  Init();
  // The payments go straight into the queue instead of through IAPBuy, so that two purchases of
  // one product are open at the same time.
  queue->addPayment({"coins.100", "order-a", 1});
  queue->addPayment({"coins.100", "order-b", 1});
  Settle();
  ASSERT_EQ(Documents().size(), 2u);
  IAPFinish("coins.100", "order-a");
  // ASSERT rather than EXPECT, because the next line reads the first transaction and needs one to
  // be there.
  ASSERT_EQ(Unfinished(), 1u);
  EXPECT_EQ(queue->transactions()[0]->payment().applicationUsername, "order-b");
  // Asking again reports what is still unfinished. Only order-b may appear, which shows that
  // finishing order-a did not match by product alone.
  IAPCheckTransactions();
  auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].At("orderId").AsString(), "order-b");
  IAPFinish("coins.100", "order-b");
  EXPECT_EQ(Unfinished(), 0u);
}

// The product matches but the order does not, so both the transaction and the stored order id must
// stay for the real order's finish.
TEST_F(PurchaseBridgeTest, FinishWithAnotherOrderIdLeavesTheProductsPurchaseAlone) {
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  IAPFinish("coins.100", "order-other");
  EXPECT_EQ(Unfinished(), 1u);
  EXPECT_EQ(KeychainManager::Load("coins.100"), "order-1") << "another order's keychain item stays";
}

// The payment carries no order of its own, so the id saved under its product decides. "order-x"
// differs from the stored "order-k" and finishes nothing; "order-k" finishes the transaction and
// removes the keychain item.
TEST_F(PurchaseBridgeTest, TransactionWithoutOrderIsFinishedByTheOrderTheKeychainHolds) {
  Init();
  KeychainManager::Save("coins.100", "order-k");
  queue->addPayment({"coins.100", std::nullopt, 1});
  Settle();
  IAPFinish("coins.100", "order-x");
  EXPECT_EQ(Unfinished(), 1u);
  IAPFinish("coins.100", "order-k");
  EXPECT_EQ(Unfinished(), 0u);
  EXPECT_FALSE(KeychainManager::Load("coins.100"));
}

// Buy, approve and finish, as a game does with what the document says: every order (none, an
// empty one, one, two of the same product one after the other) ends with nothing unfinished,
// nothing reported again, not after a restart either, and the next purchase may start.
struct FinishCase {
  const char* name;
  // nullopt is passed to the bridge as a null pointer and "" as an empty text; both must behave as
  // a purchase without an order.
  std::vector<std::optional<std::string>> orders;  // purchases of coins.100, one after the other
};

// googletest finds this by argument type and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class FinishedOrder : public PurchaseBridgeTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishedOrder, LeavesNothingToReportAgain) {
  Init();
  for (const auto& order : GetParam().orders) {
    IAPBuy("coins.100", order ? order->c_str() : nullptr);
    Settle();
    auto docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].At("response").AsString(), "0");
    // A document without an order may lack the key altogether, so its presence is tested before it
    // is read. Null and empty orders both compare as "".
    const std::string reported = docs[0].Contains("orderId") ? docs[0].At("orderId").AsString() : "";
    EXPECT_EQ(reported, order.value_or(""));
    IAPFinish("coins.100", order ? order->c_str() : nullptr);
    EXPECT_EQ(Unfinished(), 0u);
    IAPCheckTransactions();
    EXPECT_TRUE(Documents().empty());
  }
  Restart();
  Settle();
  IAPCheckTransactions();
  EXPECT_TRUE(Documents().empty()) << "a finished purchase never comes back";
  // A different product is bought here, so a leftover transaction of any earlier order would show
  // up as a refusal.
  IAPBuy("coins.500", "order-next");
  Settle();
  auto next = Documents();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].At("response").AsString(), "0") << "no unfinished transaction refuses the next purchase";
}

// The last case guards against a leftover: after order-a is finished, the purchase without an
// order must not be reported under order-a.
INSTANTIATE_TEST_SUITE_P(Orders, FinishedOrder,
                         ::testing::Values(FinishCase{"NoOrder", {std::nullopt}}, FinishCase{"EmptyOrder", {""}},
                                           FinishCase{"OneOrder", {"order-1"}},
                                           FinishCase{"TwoOrdersOfOneProduct", {"order-a", "order-b"}},
                                           FinishCase{"NoOrderAfterAnOrder", {"order-a", std::nullopt}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null order matches only a transaction of that product which has no order either. Of the three,
// the first goes, and the remaining two move up to positions 0 and 1.
TEST_F(PurchaseBridgeTest, TransactionWithoutAnyOrderIsFinishedByItsProduct) {
  Init();
  queue->addPayment({"coins.100", std::nullopt, 1});
  queue->addPayment({"coins.100", "order-a", 1});
  queue->addPayment({"coins.500", std::nullopt, 1});
  Settle();
  ASSERT_EQ(Documents().size(), 3u);
  IAPFinish("coins.100", nullptr);
  ASSERT_EQ(Unfinished(), 2u) << "the order's transaction and the other product's stay";
  EXPECT_EQ(queue->transactions()[0]->payment().applicationUsername, "order-a");
  EXPECT_EQ(queue->transactions()[1]->payment().productIdentifier, "coins.500");
}

// An old id left in the keychain would be taken for the order of the new transaction, since a
// payment without an order falls back to the stored one. Buying with null therefore has to delete
// it.
TEST_F(PurchaseBridgeTest, PurchaseWithoutOrderClearsTheProductsEarlierOrderId) {
  Init();
  KeychainManager::Save("coins.100", "order-stale");  // an order refused or never finished
  IAPBuy("coins.100", nullptr);
  Settle();
  auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_FALSE(docs[0].Contains("orderId")) << "the purchase has no order";
  EXPECT_FALSE(KeychainManager::Load("coins.100"));
}

TEST_F(PurchaseBridgeTest, FinishNeverTouchesATransactionStillPurchasingOrDeferred) {
  store->ScriptOutcome("coins.100", sim::StoreOutcome::Hold());
  store->ScriptOutcome("coins.500", sim::StoreOutcome::Defer());
  Init();
  queue->addPayment({"coins.100", "order-1", 1});
  queue->addPayment({"coins.500", "order-2", 1});
  sim::MainRunLoop::Shared().RunPending();  // reported purchasing; the store defers the second
  ASSERT_EQ(queue->transactions()[1]->transactionState(), sim::PaymentTransactionState::Deferred);
  // StoreKit raises an exception when a transaction in the purchasing state is finished, so the
  // bridge must check the state before it finishes a match.
  EXPECT_NO_THROW(IAPFinish("coins.100", "order-1"));
  EXPECT_NO_THROW(IAPFinish("coins.500", "order-2"));
  EXPECT_EQ(Unfinished(), 2u);
}

TEST_F(PurchaseBridgeTest, SecondInitAddsNoSecondObserver) {
  Init();
  IAPInit("Other", "OnOther");
  EXPECT_EQ(queue->observerCount(), 1u);
  IAPBuy("coins.100", "order-1");
  Settle();
  // The raw messages are read here because the receiver's object name is checked too. Two
  // observers would each send the document and make the count 2.
  auto messages = engine::TakeNativeMessages();
  ASSERT_EQ(messages.size(), 1u) << "one document per update";
  EXPECT_EQ(messages[0].objectName, "Other") << "the receiver is the latest one given";
}

TEST_F(PurchaseBridgeTest, DocumentIsPrettyPrintedWithItsKeysInOrder) {
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  auto messages = engine::TakeNativeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // The text is compared as a whole, since parsing it would hide a change in key order,
  // indentation or the spaces around the colons.
  EXPECT_EQ(messages[0].text, "{\n  \"response\" : \"0\",\n  \"receipt\" : \"" + Receipt() +
                                  "\",\n  \"transactionId\" : \"1000000000000001\",\n  \"productId\" : \"coins.100\",\n"
                                  "  \"orderId\" : \"order-1\"\n}");
}

TEST_F(PurchaseBridgeTest, ReceiptNeverReachesTheLog) {
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  IAPCheckTransactions();
  const std::string receipt = Receipt();
  // An empty receipt is part of any line, so the last check would then fail for the wrong reason.
  ASSERT_FALSE(receipt.empty());
  auto lines = sim::SystemLog::Shared().Lines();
  // Each() also holds for an empty list, so this line first proves that the purchase was logged at
  // all.
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("Transaction Completed: ")));
  EXPECT_THAT(lines, ::testing::Each(Not(HasSubstr(receipt))));
}

TEST_F(PurchaseBridgeTest, LogsTheStepsOfAPurchase) {
  Init();
  IAPBuy("coins.100", "order-1");
  Settle();
  auto lines = sim::SystemLog::Shared().Lines();
  // Each text must equal a whole log line, but their order is not checked. The id reads (null)
  // while purchasing, because the transaction gets its identifier only later.
  for (const char* line : {"AttachObserver", "BuyRequest", "BuyRequest init, productId: coins.100, orderId: order-1",
                           "BuyRequest start, productId: coins.100, orderId: order-1", "BuyRequest Ended.",
                           "BuyRequest addPayment, productId: coins.100, orderId: order-1",
                           "updated Transaction Info, Id: (null), State: Purchasing, ProductId: coins.100, OrderId: order-1",
                           "updated Transaction Info, Id: 1000000000000001, State: Purchased, ProductId: coins.100, "
                           "OrderId: order-1"})
    EXPECT_THAT(lines, ::testing::Contains(std::string(line)));
}

// Without a queue observer the buy only stores the order id and the finish only removes it. No
// payment is queued, so Settle has nothing to deliver.
TEST_F(PurchaseBridgeTest, BeforeInitOnlyTheKeychainChanges) {
  EXPECT_EQ(IAPCanMakePayment(), 0);
  IAPBuy("coins.100", "order-1");
  EXPECT_EQ(KeychainManager::Load("coins.100"), "order-1");
  IAPCheckTransactions();
  IAPFinish("coins.100", "order-1");
  Settle();
  EXPECT_FALSE(KeychainManager::Load("coins.100"));
  EXPECT_TRUE(engine::TakeNativeMessages().empty());
  EXPECT_EQ(Unfinished(), 0u);
}

TEST_F(PurchaseBridgeTest, CanMakePaymentFollowsTheStoresSwitch) {
  Init();
  EXPECT_EQ(IAPCanMakePayment(), 1);
  // The switch is flipped after Init, so an answer remembered from the start would fail here.
  store->SetPaymentsAllowed(false);
  EXPECT_EQ(IAPCanMakePayment(), 0);
}

struct VersionCase {
  double foundation;
  bool tooOld;
};

class PurchaseVersionTest : public PurchaseBridgeTest, public ::testing::WithParamInterface<VersionCase> {};

// 1047.9 counts as 1047 and is too old, while rounding to the nearest number would make it 1048
// and let it through. On a system that is too old, Init alone already sends a document and creates
// no manager.
TEST_P(PurchaseVersionTest, RoundsDownBeforeComparing) {
  sim::SystemInfo::Shared().SetFoundationVersionNumber(GetParam().foundation);
  Init();
  auto docs = Documents();
  EXPECT_EQ(!docs.empty(), GetParam().tooOld);
  EXPECT_EQ(platform::IAPInterface::SystemTooOld(), GetParam().tooOld);
  EXPECT_EQ(platform::IAPManager::Instance() == nullptr, GetParam().tooOld);
}

INSTANTIATE_TEST_SUITE_P(Versions, PurchaseVersionTest,
                         ::testing::Values(VersionCase{1047.25, true}, VersionCase{1047.9, true}, VersionCase{993.0, true},
                                           VersionCase{1048.0, false}, VersionCase{1673.126, false}));

}  // namespace
