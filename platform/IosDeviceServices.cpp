#include "platform/IosDeviceServices.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ios/KeychainManager.h"
#include "platform/ios/ShareUtil.h"
#include "platform/ios/VersionUtil.h"

namespace platform {

namespace {
// A native result copied into our own text and freed; none for a null pointer.
std::optional<std::string> TakeNative(char* native) {
  std::unique_ptr<char, decltype(&std::free)> owned(native, &std::free);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}
}  // namespace

std::optional<std::string> IosDeviceServices::KeychainLoadValue() { return TakeNative(::KeychainLoadValue()); }

void IosDeviceServices::KeychainSaveValue(std::string_view value) {
  std::string copy(value);  // NUL-terminated for the call, freed after it
  ::KeychainSaveValue(copy.c_str());
}

void IosDeviceServices::KeychainDeleteValue() { ::KeychainDeleteValue(); }

std::optional<std::string> IosDeviceServices::GetBundleVersion() { return TakeNative(::GetBundleVersion()); }

std::optional<std::string> IosDeviceServices::GetInfoPlistValue(std::string_view key) {
  std::string copy(key);
  return TakeNative(::GetInfoPlistValue(copy.c_str()));
}

void IosDeviceServices::ShareContent(std::string_view text, std::string_view url, std::string_view imageBase64) {
  std::string t(text), u(url), i(imageBase64);
  ::ShareContent(t.c_str(), u.c_str(), i.c_str());
}

}  // namespace platform
