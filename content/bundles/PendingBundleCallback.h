#pragma once
// One caller waiting for a bundle to open.
#include <functional>
#include <memory>
#include <string>

namespace content {

class BundleRecord;

struct PendingBundleCallback {
  std::string Name;
  // Receives the bundle's record, or null when it did not open.
  std::function<void(std::shared_ptr<BundleRecord>)> Callback;
};

}  // namespace content
