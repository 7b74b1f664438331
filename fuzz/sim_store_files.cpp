// The store stand-in's readers on any bytes: the catalogue text and the payment queue's file.
// Either reads or gives its own error; nothing else may escape, crash or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "sim/ios/StoreKit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    sim::StoreCatalogue::FromText(text);
  } catch (const sim::StoreCatalogueError&) {
  }
  // One folder for the run, removed when the process exits.
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("reelhost-fuzz-store-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder run;
  const std::filesystem::path& folder = run.path;
  {
    std::ofstream out(folder / sim::PaymentQueue::kFileName, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  try {
    sim::PaymentQueue queue(folder);
    (void)queue.transactions().size();
  } catch (const sim::PaymentQueueStoreError&) {
  }
  return 0;
}
