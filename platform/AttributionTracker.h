#pragma once
// Starts the install-attribution SDK when the component starts (keys from the settings
// attributionDevKey and attributionAppId, debug output only when the setting attributionDebug is
// "true") and hands it the push-notification device token once the engine knows it, at most once
// per component. Main thread only.
#include <string_view>

#include "engine/Behaviour.h"

namespace platform {

class AttributionTracker : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AttributionTracker";
  std::string_view TypeName() const override { return kTypeName; }

  void Start() override { InitSdk(); }
  void Update() override { SendPushTokenOnce(); }

  // Throws core::MissingSettingError (before telling the SDK anything) when a key is missing.
  void InitSdk();
  void SendPushTokenOnce();
  bool tokenSent() const { return tokenSent_; }

 private:
  bool tokenSent_ = false;
};

}  // namespace platform
