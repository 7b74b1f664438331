#include "platform/PhoneServices.h"

#include "engine/Debug.h"
#include "engine/Player.h"
#include "platform/ios/IAPInterface.h"
#include "sim/ios/RunLoop.h"
#include "sim/ios/StoreKit.h"

namespace platform {

void InstallPhoneStore(const std::filesystem::path& dataPath, const std::filesystem::path& persistentPath) {
  ResetPurchaseBridgeForRestart();
  sim::MainRunLoop::Shared().Clear();
  auto catalogue = sim::StoreCatalogue::FromFile(dataPath / sim::StoreCatalogue::kFileName);
  auto queue = std::make_shared<sim::PaymentQueue>(persistentPath / "StoreKit");
  auto store = std::make_shared<sim::AppStore>(std::move(catalogue));
  store->SetReceiptPath(persistentPath / "StoreKit" / "receipt");
  sim::AppStore::Install(std::move(store));
  sim::PaymentQueue::InstallDefault(std::move(queue));
}

void AttachPhoneRunLoop(engine::Player& player) {
  player.AddFramePoller([&player] {
    try {
      // A stop asked during the turn leaves the rest of its blocks undone (the store's files
      // are written at the turn's end all the same).
      sim::MainRunLoop::Shared().RunPending([&player] { return player.StopRequested(); });
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
    return false;  // never done: it turns every frame
  });
}

}  // namespace platform
