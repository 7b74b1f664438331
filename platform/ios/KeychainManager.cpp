#include "platform/ios/KeychainManager.h"

#include "platform/ios/NativeText.h"
#include "platform/ios/VersionUtil.h"
#include "sim/ios/KeyedArchiver.h"
#include "sim/ios/MainBundle.h"
#include "sim/ios/SystemLog.h"

namespace platform {

sim::KeychainQuery KeychainManager::GetKeychainQuery(std::string_view key) {
  sim::KeychainQuery q;
  q.itemClass = sim::kSecClassGenericPassword;
  q.service = std::string(key);
  q.account = std::string(key);
  q.accessible = sim::kSecAttrAccessibleAfterFirstUnlock;
  return q;
}

void KeychainManager::Save(std::string_view key, std::string_view value) {
  auto keychain = sim::Keychain::Instance();
  if (!keychain) return;
  // Added first, replaced in place when it exists: a failed write keeps the old value (a
  // delete before the add would lose the device id when the add fails).
  sim::KeychainQuery q = GetKeychainQuery(key);
  const std::string data = sim::KeyedArchiver::ArchivedText(value);
  q.valueData = data;
  if (keychain->Add(q) == sim::errSecDuplicateItem) keychain->Update(GetKeychainQuery(key), data);
}

std::optional<std::string> KeychainManager::Load(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kLogged[] = {
      {"bundle version ", "CFBundleVersion"},
      {"NSCameraUsageDescription ", "NSCameraUsageDescription"},
      {"NSContactsUsageDescription ", "NSContactsUsageDescription"},
      {"NSLocationWhenInUseUsageDescription ", "NSLocationWhenInUseUsageDescription"},
      {"NSPhotoLibraryUsageDescription ", "NSPhotoLibraryUsageDescription"},
      {"ITSAppUsesNonExemptEncryption ", "ITSAppUsesNonExemptEncryption"},
  };
  for (const auto& [prefix, infoKey] : kLogged) {
    sim::SystemLog::Shared().Log(std::string(prefix) + sim::DescribePlistValue(VersionUtil::GetInfoValueForKey(infoKey)));
  }
  auto keychain = sim::Keychain::Instance();
  if (!keychain) return std::nullopt;
  sim::KeychainQuery q = GetKeychainQuery(key);
  q.returnData = true;
  q.matchLimitOne = true;
  std::string data;
  if (keychain->CopyMatching(q, &data) != sim::errSecSuccess) return std::nullopt;
  return sim::KeyedArchiver::UnarchivedText(data);
}

void KeychainManager::Delete(std::string_view key) {
  if (auto keychain = sim::Keychain::Instance()) keychain->Delete(GetKeychainQuery(key));
}

}  // namespace platform

using platform::KeychainManager;

extern "C" void KeychainSaveValue(const char* value) {
  auto v = platform::NativeArg(value);
  if (v && !v->empty()) KeychainManager::Save(KeychainManager::kDeviceIdKey, *v);
}

extern "C" char* KeychainLoadValue() {
  return platform::CopyNativeText(KeychainManager::Load(KeychainManager::kDeviceIdKey));
}

extern "C" void KeychainDeleteValue() { KeychainManager::Delete(KeychainManager::kDeviceIdKey); }
