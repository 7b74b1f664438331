#include "platform/ios/VersionUtil.h"

#include "platform/ios/NativeText.h"

namespace platform {

std::optional<sim::PlistValue> VersionUtil::GetInfoValueForKey(std::string_view key) {
  auto path = sim::MainBundle::Shared().PathForResource("Info", "plist");
  if (!path) return std::nullopt;
  auto dict = sim::ReadPlistFile(*path);
  if (!dict) return std::nullopt;
  auto it = dict->find(key);
  if (it == dict->end()) return std::nullopt;
  return it->second;
}

namespace {
std::optional<std::string> InfoText(std::string_view key) {
  auto value = VersionUtil::GetInfoValueForKey(key);
  if (!value) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&*value)) return *s;
  return std::nullopt;
}
}  // namespace

}  // namespace platform

extern "C" char* GetBundleVersion() {
  // A build number written as a plist number is still the bundle version: its own text, as
  // written ("1.10" must not become 1.1, nor "007" 7).
  auto value = platform::VersionUtil::GetInfoValueForKey("CFBundleVersion");
  if (!value) return platform::CopyNativeText(sim::MainBundle::Shared().buildNumber());
  if (const auto* number = std::get_if<sim::PlistNumber>(&*value)) return platform::CopyNativeText(number->text);
  return platform::CopyNativeText(platform::InfoText("CFBundleVersion"));
}

extern "C" char* GetInfoPlistValue(const char* key) {
  auto k = platform::NativeArg(key);
  if (!k || k->empty()) return nullptr;
  return platform::CopyNativeText(platform::InfoText(*k));
}
