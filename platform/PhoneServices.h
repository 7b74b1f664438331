#pragma once
// What the executable installs of the phone at start: the store (the data folder's catalogue,
// the payment queue's file and the receipt under the persistent folder) for a process that
// starts afresh, and the main run loop's turn at the start of every frame, so that the store's
// and the other frameworks' callbacks arrive on the main thread where the real ones do.
#include <filesystem>

namespace engine {
class Player;
}

namespace platform {

// Forgets what an earlier run left (purchase receiver and manager, pending run-loop blocks), then
// installs the store. Throws sim::StoreCatalogueError or sim::PaymentQueueStoreError for a file
// that cannot be read.
void InstallPhoneStore(const std::filesystem::path& dataPath, const std::filesystem::path& persistentPath);
// A block that fails is logged; the loop keeps turning. Once a stop is asked, a turn runs no
// further block.
void AttachPhoneRunLoop(engine::Player& player);

}  // namespace platform
