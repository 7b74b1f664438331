#pragma once
// The utility library's device services over the native plug-ins: the device-id keychain item
// (KeychainManager), Info.plist values (VersionUtil) and the share sheet (ShareUtil), called by
// the bridge convention (UTF-8 copies in, native results copied and then freed).
#include "core/utility/DeviceServices.h"

namespace platform {

class IosDeviceServices : public core::DeviceServices {
 public:
  std::optional<std::string> KeychainLoadValue() override;
  void KeychainSaveValue(std::string_view value) override;
  void KeychainDeleteValue() override;
  std::optional<std::string> GetBundleVersion() override;
  std::optional<std::string> GetInfoPlistValue(std::string_view key) override;
  void ShareContent(std::string_view text, std::string_view url, std::string_view imageBase64) override;
};

}  // namespace platform
