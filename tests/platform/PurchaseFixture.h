#pragma once
// A phone with a store for purchase tests: a catalogue of three products, the payment queue's
// file under the test's folder, a current system, and the bridge registered to the receiver
// "Shop"/"OnResult". Results are read back as the documents sent through the engine's
// send-message queue; Restart() plays the application killed and started again.
#include <memory>
#include <string>
#include <vector>

#include "core/json/JsonCodec.h"
#include "engine/NativeMessages.h"
#include "platform/ios/IAPInterface.h"
#include "platform/ios/IAPManager.h"
#include "sim/ios/RunLoop.h"
#include "sim/ios/StoreKit.h"
#include "tests/platform/DeviceFixture.h"

namespace platformtest {

inline constexpr const char* kReceiverObject = "Shop";
inline constexpr const char* kReceiverMethod = "OnResult";

class PurchaseFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    storeFolder = dir.path / "store";
    sim::MainRunLoop::Shared().Clear();
    platform::ResetPurchaseBridgeForRestart();
    store = std::make_shared<sim::AppStore>(sim::StoreCatalogue::FromText(R"({"products": [
      {"id": "coins.100", "title": "100 coins", "price": "0.99"},
      {"id": "coins.500", "title": "500 coins", "price": 3.99},
      {"id": "vip.pass", "title": "VIP pass", "price": "9.99", "outcome": "cancel"}]})"));
    sim::AppStore::Install(store);
    OpenQueue();
  }
  void TearDown() override {
    sim::MainRunLoop::Shared().Clear();
    platform::ResetPurchaseBridgeForRestart();
    sim::PaymentQueue::InstallDefault(nullptr);
    sim::AppStore::Install(nullptr);
    DeviceFixture::TearDown();
  }

  void OpenQueue() {
    queue = std::make_shared<sim::PaymentQueue>(storeFolder);
    sim::PaymentQueue::InstallDefault(queue);
  }
  void Init() { IAPInit(kReceiverObject, kReceiverMethod); }
  // The process ends (nothing pending survives but files) and starts again up to IAPInit.
  void Restart(bool init = true) {
    sim::MainRunLoop::Shared().Clear();
    engine::TakeNativeMessages();
    platform::ResetPurchaseBridgeForRestart();
    sim::Keychain::Install(std::make_shared<sim::Keychain>(keychainFolder));
    OpenQueue();
    if (init) Init();
  }
  static void Settle() { sim::MainRunLoop::Shared().RunUntilIdle(); }

  // The documents sent to the receiver since the last call, parsed.
  static std::vector<core::JsonMap> Documents() {
    std::vector<core::JsonMap> out;
    for (const auto& m : engine::TakeNativeMessages()) {
      EXPECT_EQ(m.objectName, kReceiverObject);
      EXPECT_EQ(m.method, kReceiverMethod);
      out.push_back(core::JsonCodec::Deserialize(m.text).AsMap());
    }
    return out;
  }
  static std::string Receipt() { return platform::IAPInterface::GetReceiptData().value_or("<no receipt>"); }
  size_t Unfinished() const { return queue->transactions().size(); }

  std::filesystem::path storeFolder;
  std::shared_ptr<sim::AppStore> store;
  std::shared_ptr<sim::PaymentQueue> queue;
};

}  // namespace platformtest
