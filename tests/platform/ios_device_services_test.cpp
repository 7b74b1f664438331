// GameUtility's device operations over the installed plug-ins and the phone stand-ins: the
// keychain item, Info.plist and the share sheet, as the executable wires them.
#include "platform/IosDeviceServices.h"

#include <gtest/gtest.h>

#include "core/utility/DeviceUtility.h"
#include "core/settings/CoreSettings.h"
#include "core/utility/HostHooks.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"
#include "platform/ios/KeychainManager.h"
#include "tests/platform/DeviceFixture.h"

using core::DeviceUtility;
using platformtest::DeviceFixture;

namespace {

// With fourteen characters this id passes the ten-character minimum for a stored preference, so a
// second lookup accepts it.
constexpr const char* kEngineId = "ENGINE-ID-0001";

// The player is created first with its own data folder and version, then the device services are
// installed and the engine's id is set. TearDown undoes this in reverse, so the hook is gone
// before the player and the base fixture's phone are.
class IosDeviceServicesTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    engine::PlayerConfig config;
    config.application.persistentDataPath = dir / "persistent";
    config.application.version = "1.2.3";
    player = std::make_unique<engine::Player>(config);
    core::HostHooks::deviceServices.Install(std::make_shared<platform::IosDeviceServices>());
    engine::SystemInfo::SetDeviceUniqueIdentifier(kEngineId);
  }
  void TearDown() override {
    engine::SystemInfo::SetDeviceUniqueIdentifier("");
    core::HostHooks::deviceServices.Install(nullptr);
    player.reset();
    DeviceFixture::TearDown();
  }
  static std::string Preference() { return engine::PlayerPrefs::GetString(std::string(core::settings::kDeviceIdKey)); }
  // Reads through the native entry point and not through DeviceUtility, so a test sees what is
  // stored without triggering a repair.
  static std::optional<std::string> Keychain() { return Take(KeychainLoadValue()); }

  std::unique_ptr<engine::Player> player;
};

// An absent preference or keychain value means that place is left empty before the lookup.
struct DeviceIdCase {
  const char* name;
  std::optional<std::string> preference, keychain;
  std::string expected, keychainAfter;
};

class DeviceIdOverTheKeychain : public IosDeviceServicesTest, public ::testing::WithParamInterface<DeviceIdCase> {};

// Both places are filled before the first lookup, which returns the id and also writes it back.
// The preference must then equal the returned id.
TEST_P(DeviceIdOverTheKeychain, RepairsBothPlaces) {
  const auto& c = GetParam();
  if (c.preference) engine::PlayerPrefs::SetString(std::string(core::settings::kDeviceIdKey), *c.preference);
  if (c.keychain) KeychainSaveValue(c.keychain->c_str());
  EXPECT_EQ(DeviceUtility::GetDeviceId(), c.expected);
  EXPECT_EQ(Preference(), c.expected);
  EXPECT_EQ(Keychain(), c.keychainAfter);
  EXPECT_EQ(DeviceUtility::GetDeviceId(), c.expected);  // stable once repaired
}

// A preference of at least ten characters wins and is copied over the keychain's value. Without
// one the keychain's id is used, as after a reinstall, and with neither the engine's id fills both
// places. "0123456789" is kept, while the nine characters of "012345678" are replaced.
INSTANTIATE_TEST_SUITE_P(
    PartCases, DeviceIdOverTheKeychain,
    ::testing::Values(
        DeviceIdCase{"FirstRunOnACleanDevice", std::nullopt, std::nullopt, kEngineId, kEngineId},
        DeviceIdCase{"AfterReinstall", std::nullopt, "KEYCHAIN-ID-1", "KEYCHAIN-ID-1", "KEYCHAIN-ID-1"},
        DeviceIdCase{"PreferenceOfTenCharactersIsValid", "0123456789", std::nullopt, "0123456789", "0123456789"},
        DeviceIdCase{"PreferenceOfNineCharactersIsReplaced", "012345678", std::nullopt, kEngineId, kEngineId},
        DeviceIdCase{"ValidPreferenceOverwritesTheKeychain", "PREF-ID-0001", "KEYCHAIN-ID-1", "PREF-ID-0001",
                     "PREF-ID-0001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IosDeviceServicesTest, VersionStringReadsTheBundleVersionOfInfoPlist) {
  WriteInfoPlist("CFBundleVersion = \"45\"\nCFBundleName = \"Reels\"\n");
  EXPECT_EQ(DeviceUtility::GetVersionString(), "1.2.3.45");
  EXPECT_EQ(DeviceUtility::InfoPlistValue("CFBundleName"), "Reels");
  EXPECT_EQ(DeviceUtility::InfoPlistValue("Missing"), std::nullopt);
  WriteInfoPlist("CFBundleVersion = \"\"\n");
  EXPECT_EQ(DeviceUtility::GetVersionString(), "1.2.3");
  WriteInfoPlist("CFBundleName = \"Reels\"\n");
  EXPECT_EQ(DeviceUtility::GetVersionString(), "1.2.3");
}

TEST_F(IosDeviceServicesTest, SharesReachTheShareSheet) {
  DeviceUtility::ShareText("Play", "https://example.invalid/x");
  DeviceUtility::ShareImage("Look", std::nullopt);
  // Two calls were made but one sheet is shown: sharing an image without image data opens none.
  // The sheet that did open holds two items, with the text first.
  ASSERT_EQ(sim::ShareSheet::Shared().count(), 1u);
  auto items = sim::ShareSheet::Shared().At(0).items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<std::string>(items[0]), "Play");
  // An image that does not decode falls back to the text alone.
  DeviceUtility::ShareImage("Broken", std::string("not a picture"));
  ASSERT_EQ(sim::ShareSheet::Shared().count(), 2u);
  EXPECT_EQ(sim::ShareSheet::Shared().At(1).items.size(), 1u);
}

}  // namespace
