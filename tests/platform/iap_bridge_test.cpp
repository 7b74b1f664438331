// The purchase glue in a running engine: bridges and their one receiver, results reaching the
// scripts' callback on the main thread, and results that come before a callback is set.
#include "platform/IAPBridge.h"

#include <gmock/gmock.h>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "platform/PhoneServices.h"
#include "tests/platform/PurchaseFixture.h"

using platform::IAPBridge;
using platform::IAPCallbackReceiver;

namespace {

class IAPBridgeTest : public platformtest::PurchaseFixture {
 protected:
  void SetUp() override {
    PurchaseFixture::SetUp();
    player = std::make_unique<engine::Player>();
    platform::AttachPhoneRunLoop(*player);
  }
  void TearDown() override {
    player.reset();
    PurchaseFixture::TearDown();
  }
  engine::Ref<IAPBridge> NewBridge(const std::string& name = "Shop") {
    return engine::GameObject::New(name)->AddComponent<IAPBridge>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player->Step();
  }
  static std::string Code(const std::string& json) { return core::JsonCodec::Deserialize(json).AsMap().At("response").AsString(); }

  std::unique_ptr<engine::Player> player;
};

TEST_F(IAPBridgeTest, PurchaseResultReachesTheCallbackUnchanged) {
  auto bridge = NewBridge();
  std::vector<std::string> texts;
  bridge->SetCallback([&](const std::string& t) { texts.push_back(t); });
  Frames(1);  // the receiver starts and registers with the store
  ASSERT_TRUE(bridge->CanMakePayment());
  bridge->Buy("coins.100", "order-1");
  Frames(5);
  ASSERT_EQ(texts.size(), 1u);
  auto doc = core::JsonCodec::Deserialize(texts[0]).AsMap();
  EXPECT_EQ(doc.At("response").AsString(), "0");
  EXPECT_EQ(doc.At("orderId").AsString(), "order-1");
  bridge->Finish("coins.100", "order-1");
  EXPECT_EQ(Unfinished(), 0u);
}

TEST_F(IAPBridgeTest, TwoBridgesShareOneReceiverAndTheLatestIsTheInstance) {
  auto first = NewBridge("ShopA");
  auto second = NewBridge("ShopB");
  EXPECT_EQ(IAPBridge::Instance().get(), second.get());
  EXPECT_TRUE(first->initialised());
  EXPECT_TRUE(second->initialised());
  EXPECT_EQ(IAPBridge::Receiver().get(), engine::GameObject::Find("IAPCallbackReceiver")->GetComponent<IAPCallbackReceiver>().get());
  Frames(1);
  EXPECT_EQ(queue->observerCount(), 1u);
}

TEST_F(IAPBridgeTest, ResultsBeforeTheCallbackAreKeptAndHandedOverInOrder) {
  // Two purchases left unfinished by an earlier run come back as soon as the receiver starts.
  queue->addPayment({"coins.100", "order-a", 1});
  queue->addPayment({"coins.500", "order-b", 1});
  Settle();
  Restart(/*init=*/false);
  auto bridge = NewBridge();
  Frames(4);
  ASSERT_EQ(IAPBridge::Receiver()->keptResults(), 2u);
  std::vector<std::string> orders;
  bridge->SetCallback([&](const std::string& t) {
    orders.push_back(core::JsonCodec::Deserialize(t).AsMap().At("orderId").AsString());
  });
  EXPECT_EQ(orders, (std::vector<std::string>{"order-a", "order-b"}));
  EXPECT_EQ(IAPBridge::Receiver()->keptResults(), 0u);
}

TEST_F(IAPBridgeTest, ANewCallbackReplacesTheOld) {
  auto bridge = NewBridge();
  Frames(1);
  std::vector<std::string> a, b;
  bridge->SetCallback([&](const std::string& t) { a.push_back(Code(t)); });
  bridge->Buy("coins.nope", "order-1");
  Frames(3);
  bridge->SetCallback([&](const std::string& t) { b.push_back(Code(t)); });
  bridge->Buy("coins.nope", "order-2");
  Frames(3);
  EXPECT_EQ(a, std::vector<std::string>{"3"});
  EXPECT_EQ(b, std::vector<std::string>{"3"});
}

TEST_F(IAPBridgeTest, ReceiverSurvivesASceneChangeAndKeepsDelivering) {
  player->scenes().Register("First", [] {});
  player->scenes().Register("Second", [] {});
  auto bridge = NewBridge();
  engine::Object::DontDestroyOnLoad(bridge->gameObject().get());
  std::vector<std::string> codes;
  bridge->SetCallback([&](const std::string& t) { codes.push_back(Code(t)); });
  Frames(1);
  engine::SceneManager::LoadScene("Second");
  Frames(1);
  ASSERT_TRUE(IAPBridge::Receiver());
  bridge->Buy("coins.100", "order-1");
  Frames(5);
  EXPECT_EQ(codes, std::vector<std::string>{"0"});
}

TEST_F(IAPBridgeTest, BridgeWithoutAReceiverIsAClearError) {
  auto bridge = NewBridge();
  Frames(1);
  engine::Object::DestroyImmediate(IAPBridge::Receiver()->gameObject().get());
  EXPECT_THROW(bridge->CanMakePayment(), platform::PurchaseReceiverMissingError);
  EXPECT_THROW(bridge->Buy("coins.100", "order-1"), platform::PurchaseReceiverMissingError);
  // A bridge set up afterwards makes a new receiver.
  auto again = NewBridge("ShopAgain");
  EXPECT_TRUE(IAPBridge::Receiver());
  EXPECT_NO_THROW(again->CheckTransactions());
}

// Once the run is asked to stop, the phone's run loop runs no further block: the store's
// callbacks wait (the next process gets them from the queue's file, which stays as it was).
TEST_F(IAPBridgeTest, AStopLeavesTheStoresCallbacksForTheNextProcess) {
  queue->addPayment({"coins.100", "order-a", 1});
  Settle();
  Restart(/*init=*/false);
  auto bridge = NewBridge();
  player->RequestStop();
  Frames(3);
  EXPECT_EQ(IAPBridge::Receiver()->keptResults(), 0u);
  EXPECT_GT(sim::MainRunLoop::Shared().pending(), 0u);
  Restart();
  Settle();
  EXPECT_EQ(Documents().size(), 1u) << "the purchase comes back to the next process";
}

}  // namespace
