#pragma once
// Values of the application's Info.plist, read from the file again on every lookup.
#include <optional>
#include <string_view>

#include "sim/ios/MainBundle.h"

namespace platform {

class VersionUtil {
 public:
  // None when the file or the key is missing (or the file is not a property list).
  static std::optional<sim::PlistValue> GetInfoValueForKey(std::string_view key);
};

}  // namespace platform

extern "C" {
// The "CFBundleVersion" text (free it), or null when missing or empty.
char* GetBundleVersion();
// The key's text (free it); null for a null or empty key (the file is not read), a missing key,
// or a value that is not a non-empty text.
char* GetInfoPlistValue(const char* key);
}
