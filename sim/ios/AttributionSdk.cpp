#include "sim/ios/AttributionSdk.h"

namespace sim {

AttributionSdk& AttributionSdk::Shared() {
  static AttributionSdk sdk;
  return sdk;
}

void AttributionSdk::setAppsFlyerDevKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  record_.calls.emplace_back("setAppsFlyerDevKey");
  record_.devKey = std::string(key);
}

void AttributionSdk::setAppleAppID(std::string_view appId) {
  std::lock_guard lock(mutex_);
  record_.calls.emplace_back("setAppleAppID");
  record_.appId = std::string(appId);
}

void AttributionSdk::trackAppLaunch() {
  std::lock_guard lock(mutex_);
  record_.calls.emplace_back("trackAppLaunch");
  ++record_.launches;
}

void AttributionSdk::setIsDebug(bool debug) {
  std::lock_guard lock(mutex_);
  record_.calls.emplace_back("setIsDebug");
  record_.debug = debug;
}

void AttributionSdk::registerUninstall(std::string_view deviceToken) {
  std::lock_guard lock(mutex_);
  record_.calls.emplace_back("registerUninstall");
  record_.uninstallTokens.emplace_back(deviceToken.substr(0, kTokenBytes));
}

AttributionSdk::Record AttributionSdk::record() const {
  std::lock_guard lock(mutex_);
  return record_;
}

void AttributionSdk::Reset() {
  std::lock_guard lock(mutex_);
  record_ = {};
}

}  // namespace sim
