#include "platform/IosDeviceServices.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/NativeArgument.h"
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
  ::KeychainSaveValue(NativeArgument(value, "GameUtility.GetDeviceId", "device id").get());
}

void IosDeviceServices::KeychainDeleteValue() { ::KeychainDeleteValue(); }

std::optional<std::string> IosDeviceServices::GetBundleVersion() { return TakeNative(::GetBundleVersion()); }

std::optional<std::string> IosDeviceServices::GetInfoPlistValue(std::string_view key) {
  return TakeNative(::GetInfoPlistValue(NativeArgument(key, "GameUtility.InfoPlistValue", "key").get()));
}

void IosDeviceServices::ShareContent(std::string_view text, std::string_view url, std::string_view imageBase64) {
  // Sharing an image sends it as base64 (never a NUL); the text and URL come from scripts.
  const std::string_view operation = imageBase64.empty() ? "GameUtility.ShareText" : "GameUtility.ShareImage";
  const NativeArgument t(text, operation, "text"), u(url, operation, "URL"), i(imageBase64, operation, "image");
  ::ShareContent(t.get(), u.get(), i.get());
}

}  // namespace platform
