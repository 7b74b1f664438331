#pragma once
// What the utility library needs of the phone: the device-id keychain item, the bundle version
// and other Info.plist values, and the share sheet. The core cannot name the platform plug-ins,
// so the executable installs an implementation in HostHooks::deviceServices at start; until then
// every use is one error line naming the operation, and it goes on as if the phone had no value.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;

  // The device-id item: none when it is missing or empty. Saving an empty text saves nothing.
  virtual std::optional<std::string> KeychainLoadValue() = 0;
  virtual void KeychainSaveValue(std::string_view value) = 0;
  virtual void KeychainDeleteValue() = 0;
  // None when the value is missing or empty.
  virtual std::optional<std::string> GetBundleVersion() = 0;
  virtual std::optional<std::string> GetInfoPlistValue(std::string_view key) = 0;
  // The share sheet for the text with the URL (when not empty), else with the image (base64).
  virtual void ShareContent(std::string_view text, std::string_view url, std::string_view imageBase64) = 0;

  // The services in HostHooks::deviceServices, or null after one error line that names the operation.
  static std::shared_ptr<DeviceServices> For(std::string_view operation);
};

}  // namespace core
