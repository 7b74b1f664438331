#pragma once
// One keychain item per key (a generic password whose service and account are the key), its
// data a keyed archive of the value text. Used for the device id and for pending order ids.
#include <optional>
#include <string>
#include <string_view>

#include "sim/ios/Keychain.h"

namespace platform {

class KeychainManager {
 public:
  // The key of the device-id item, used by the exported functions.
  static constexpr std::string_view kDeviceIdKey = "com.vorn.keychainKey";

  static sim::KeychainQuery GetKeychainQuery(std::string_view key);
  // Replaces the key's item; keychain errors are not reported.
  static void Save(std::string_view key, std::string_view value);
  // Writes the bundle's diagnostic lines to the system log first, then reads the item.
  static std::optional<std::string> Load(std::string_view key);
  static void Delete(std::string_view key);
};

}  // namespace platform

extern "C" {
// A null or empty value saves nothing.
void KeychainSaveValue(const char* value);
// The stored text (free it), or null when missing or empty.
char* KeychainLoadValue();
void KeychainDeleteValue();
}
