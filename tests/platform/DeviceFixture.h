#pragma once
// A fresh phone for each test: a keychain and a bundle folder of its own, an empty pasteboard,
// share sheet and system log, a current system, and no engine messages left from before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/NativeMessages.h"
#include "sim/ios/Foundation.h"
#include "sim/ios/Keychain.h"
#include "sim/ios/MainBundle.h"
#include "sim/ios/Pasteboard.h"
#include "sim/ios/ShareSheet.h"
#include "sim/ios/SystemLog.h"
#include "tests/support/TempDir.h"

namespace platformtest {

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    keychainFolder = dir.path / "keychain";
    bundleFolder = dir.path / "bundle";
    std::filesystem::create_directories(bundleFolder);
    sim::Keychain::Install(std::make_shared<sim::Keychain>(keychainFolder));
    sim::MainBundle::Shared().SetResourcePath(bundleFolder);
    sim::Pasteboard::General().SetString(std::nullopt);
    sim::ShareSheet::Shared().Clear();
    sim::SystemLog::Shared().Clear();
    auto& info = sim::SystemInfo::Shared();
    info.SetFoundationVersionNumber(1673.126);
    info.SetIdiom(sim::UserInterfaceIdiom::Phone);
    info.SetRootViewSize(750, 1334);
    engine::TakeNativeMessages();
  }
  void TearDown() override {
    sim::Keychain::Install(nullptr);
    sim::MainBundle::Shared().SetResourcePath({});
    engine::TakeNativeMessages();
  }

  void WriteInfoPlist(const std::string& text) { std::ofstream(bundleFolder / "Info.plist") << text; }

  // A native result as a text, freed here; none for a null pointer.
  static std::optional<std::string> Take(char* native) {
    if (!native) return std::nullopt;
    std::string s(native);
    std::free(native);
    return s;
  }

  reelhost::test::TempDir dir;
  std::filesystem::path keychainFolder, bundleFolder;
};

}  // namespace platformtest
