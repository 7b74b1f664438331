#pragma once
// What the utility library needs of the phone: the device-id keychain item, the bundle version
// and other Info.plist values, and the share sheet. The core cannot name the platform plug-ins,
// so the executable installs an implementation over them at start; until then every use is one
// error line naming the operation, and the operation goes on as if the phone had no value.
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

  // The services of the run; null uninstalls them.
  static void Install(std::shared_ptr<DeviceServices> services);
  static std::shared_ptr<DeviceServices> Installed();
  // The installed services, or null after one error line that names the operation.
  static std::shared_ptr<DeviceServices> For(std::string_view operation);
};

}  // namespace core
