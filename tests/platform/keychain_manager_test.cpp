/*
 * Stores, reads and deletes texts in the simulated keychain, both through KeychainManager with a
 * key of the caller's choice and through exported functions that keep one device id under a fixed
 * key. Save wraps a text in a keyed archive and Load unwraps it, giving no value for a missing
 * item or for data in another form. The tests share the installed keychain and the system log, so
 * some swap or remove the keychain to play a restart or its absence, and others count log lines to
 * see which calls write them.
 */
#include "platform/ios/KeychainManager.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "sim/ios/KeyedArchiver.h"
#include "tests/platform/DeviceFixture.h"

using namespace platform;
using platformtest::DeviceFixture;

namespace {

class KeychainManagerTest : public DeviceFixture {};

// The query carries no value data, so the same one can serve as the base for reading and for
// adding; the tests below fill in returnData or valueData themselves.
TEST_F(KeychainManagerTest, QueryIsAGenericPasswordNamedByTheKeyOnBothAttributes) {
  sim::KeychainQuery q = KeychainManager::GetKeychainQuery("com.x.p1");
  EXPECT_EQ(q.itemClass, sim::kSecClassGenericPassword);
  EXPECT_EQ(q.service, "com.x.p1");
  EXPECT_EQ(q.account, "com.x.p1");
  EXPECT_EQ(q.accessible, sim::kSecAttrAccessibleAfterFirstUnlock);
  EXPECT_FALSE(q.valueData);
}

// A second save under the same key must not leave a duplicate: p1 goes from order-1 to order-3,
// and once it is deleted only p2 remains, hence the final size of one.
TEST_F(KeychainManagerTest, SaveReplacesLoadReadsDeleteRemovesPerKey) {
  KeychainManager::Save("p1", "order-1");
  KeychainManager::Save("p2", "order-2");
  KeychainManager::Save("p1", "order-3");
  EXPECT_EQ(KeychainManager::Load("p1"), "order-3");
  EXPECT_EQ(KeychainManager::Load("p2"), "order-2");
  KeychainManager::Delete("p1");
  EXPECT_EQ(KeychainManager::Load("p1"), std::nullopt);
  EXPECT_EQ(KeychainManager::Load("p2"), "order-2");
  KeychainManager::Delete("p1");  // deleting a missing item is quiet
  EXPECT_EQ(sim::Keychain::Instance()->size(), 1u);
}

TEST_F(KeychainManagerTest, ItemDataIsAKeyedArchiveAndOtherDataReadsAsNone) {
  KeychainManager::Save("k", "value");
  sim::KeychainQuery q = KeychainManager::GetKeychainQuery("k");
  // Fetches the stored bytes themselves, so the comparison sees the archive and not what Load
  // makes of it.
  q.returnData = true;
  std::string data;
  ASSERT_EQ(sim::Keychain::Instance()->CopyMatching(q, &data), sim::errSecSuccess);
  EXPECT_EQ(data, sim::KeyedArchiver::ArchivedText("value"));

  sim::KeychainQuery raw = KeychainManager::GetKeychainQuery("raw");
  // Added past KeychainManager, so the bytes are no archive. Load must answer as for a missing
  // item and not fail.
  raw.valueData = "plain bytes";
  ASSERT_EQ(sim::Keychain::Instance()->Add(raw), sim::errSecSuccess);
  EXPECT_EQ(KeychainManager::Load("raw"), std::nullopt);
}

// The log lines come from Load itself and do not depend on finding the item. A key absent from
// Info.plist is printed as (null), and a false flag as 0.
TEST_F(KeychainManagerTest, EveryLoadLogsTheSixBundleLinesFirstAlsoForAMissingItem) {
  WriteInfoPlist(
      "CFBundleVersion = \"312\"\nNSCameraUsageDescription = \"camera\"\n"
      "NSPhotoLibraryUsageDescription = \"photos\"\nITSAppUsesNonExemptEncryption = false\n");
  EXPECT_EQ(KeychainManager::Load("missing"), std::nullopt);
  const std::vector<std::string> six = {"bundle version 312",
                                        "NSCameraUsageDescription camera",
                                        "NSContactsUsageDescription (null)",
                                        "NSLocationWhenInUseUsageDescription (null)",
                                        "NSPhotoLibraryUsageDescription photos",
                                        "ITSAppUsesNonExemptEncryption 0"};
  EXPECT_EQ(sim::SystemLog::Shared().Lines(), six);
  KeychainManager::Save("k", "v");
  EXPECT_EQ(KeychainManager::Load("k"), "v");
  // Two loads give 6 + 6 = 12 lines, so the save between them logs nothing.
  EXPECT_EQ(sim::SystemLog::Shared().Lines().size(), 12u);
}

TEST_F(KeychainManagerTest, ExportedFunctionsKeepTheDeviceId) {
  EXPECT_EQ(Take(KeychainLoadValue()), std::nullopt);
  KeychainSaveValue("device-1");
  EXPECT_EQ(Take(KeychainLoadValue()), "device-1");
  EXPECT_EQ(KeychainManager::Load(KeychainManager::kDeviceIdKey), "device-1");
  EXPECT_EQ(KeychainManager::kDeviceIdKey, "com.vorn.keychainKey");

  KeychainSaveValue("");  // empty and null leave the stored value as it was
  KeychainSaveValue(nullptr);
  EXPECT_EQ(Take(KeychainLoadValue()), "device-1");

  KeychainSaveValue("\xe8\xae\xbe\xe5\xa4\x87");  // UTF-8 travels unchanged
  EXPECT_EQ(Take(KeychainLoadValue()), "\xe8\xae\xbe\xe5\xa4\x87");

  KeychainDeleteValue();
  EXPECT_EQ(Take(KeychainLoadValue()), std::nullopt);
  KeychainDeleteValue();
  EXPECT_EQ(Take(KeychainLoadValue()), std::nullopt);
}

// The manager keeps an empty text apart from a missing item, but the exported function returns
// null for both, so its callers can't tell them apart.
TEST_F(KeychainManagerTest, AStoredEmptyValueLoadsAsNull) {
  KeychainManager::Save(KeychainManager::kDeviceIdKey, "");
  EXPECT_EQ(KeychainManager::Load(KeychainManager::kDeviceIdKey), "");
  EXPECT_EQ(KeychainLoadValue(), nullptr);
}

TEST_F(KeychainManagerTest, TheDeviceIdSurvivesARestart) {
  KeychainSaveValue("device-7");
  KeychainManager::Save("product.a", "order-9");
  sim::Keychain::Install(nullptr);  // the process ends
  // A new keychain over the same folder can only know what was written to disk, so both values
  // must have been saved to the file already.
  sim::Keychain::Install(std::make_shared<sim::Keychain>(keychainFolder));
  EXPECT_EQ(Take(KeychainLoadValue()), "device-7");
  EXPECT_EQ(KeychainManager::Load("product.a"), "order-9");
}

TEST_F(KeychainManagerTest, WithoutAKeychainNothingIsStoredAndNothingFails) {
  sim::Keychain::Install(nullptr);
  KeychainSaveValue("x");
  KeychainDeleteValue();
  EXPECT_EQ(KeychainLoadValue(), nullptr);
  // Only the load logs its six lines; the save and the delete add none, and the log is written
  // even with no keychain to search.
  EXPECT_EQ(sim::SystemLog::Shared().Lines().size(), 6u);
}


// A save whose write fails keeps the value saved before. The failure is a file size limit:
// removing the old item (a smaller file) would still succeed, adding the longer new one not.
TEST_F(KeychainManagerTest, AFailedSaveKeepsTheOldValue) {
  KeychainManager::Save(KeychainManager::kDeviceIdKey, "device-1");
  const auto size = std::filesystem::file_size(keychainFolder / "keychain.db");
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignoring it
  // turns the event into a failed write that the code under test can handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Leaves room for eight more bytes, while going from the eight characters of "device-1" to 200
  // needs far more. Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = static_cast<rlim_t>(size + 8);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  KeychainManager::Save(KeychainManager::kDeviceIdKey, std::string(200, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and signal handling are both put back before the checks, because they hold for the whole
  // process, including the saves below and any later test.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(KeychainManager::Load(KeychainManager::kDeviceIdKey), "device-1");
  sim::Keychain reread(keychainFolder);  // and so does the file
  EXPECT_EQ(reread.size(), 1u);
  // Once writes work again, the save replaces the value in place.
  KeychainManager::Save(KeychainManager::kDeviceIdKey, "device-2");
  EXPECT_EQ(KeychainManager::Load(KeychainManager::kDeviceIdKey), "device-2");
  EXPECT_EQ(sim::Keychain::Instance()->size(), 1u);
}

}  // namespace
