#pragma once
// The install-attribution SDK (its engine plug-in's calls): what it was told is kept, in order,
// for tests to read back. Safe from any thread.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class AttributionSdk {
 public:
  // The uninstall measurement keeps this many bytes of a device token.
  static constexpr size_t kTokenBytes = 32;

  static AttributionSdk& Shared();

  void setAppsFlyerDevKey(std::string_view key);
  void setAppleAppID(std::string_view appId);
  void trackAppLaunch();
  void setIsDebug(bool debug);
  // Keeps the first kTokenBytes bytes of the token it is given (all of a shorter one).
  void registerUninstall(std::string_view deviceToken);

  struct Record {
    std::vector<std::string> calls;  // call names in order
    std::optional<std::string> devKey, appId;
    std::optional<bool> debug;
    int launches = 0;
    std::vector<std::string> uninstallTokens;
  };
  Record record() const;
  void Reset();

 private:
  mutable std::mutex mutex_;
  Record record_;
};

}  // namespace sim
