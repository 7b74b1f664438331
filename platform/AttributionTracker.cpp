#include "platform/AttributionTracker.h"

#include "core/settings/HostSettings.h"
#include "engine/NotificationServices.h"
#include "platform/PlatformSettings.h"
#include "sim/ios/AttributionSdk.h"

namespace platform {

void AttributionTracker::InitSdk() {
  const auto& s = core::HostSettings::Instance();
  std::string devKey = s.Require(settings::kAttributionDevKeySetting);
  std::string appId = s.Require(settings::kAttributionAppIdSetting);
  // Debug output shows what the SDK sends; a release build must not have it on.
  bool debug = s.Get(settings::kAttributionDebugSetting) == settings::kSettingOn;
  auto& sdk = sim::AttributionSdk::Shared();
  sdk.setAppsFlyerDevKey(devKey);
  sdk.setAppleAppID(appId);
  sdk.trackAppLaunch();
  sdk.setIsDebug(debug);
}

void AttributionTracker::SendPushTokenOnce() {
  if (tokenSent_) return;
  auto token = engine::NotificationServices::deviceToken();
  if (!token) return;
  // The token goes with its own length: the SDK reads no byte past it.
  sim::AttributionSdk::Shared().registerUninstall(*token);
  tokenSent_ = true;
}

}  // namespace platform
