// Texts on their way into the native entry points and the phone's stand-ins: one holding a NUL is
// refused with an argument error naming the operation, and nothing reaches the native side (a C
// string would have cut it: "coins.100\0.evil" must not buy coins.100).
#include "platform/NativeArgument.h"

#include <gmock/gmock.h>

#include <functional>

#include "core/utility/DeviceUtility.h"
#include "core/settings/CoreSettings.h"
#include "core/utility/HostHooks.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "platform/AppleSignInBridge.h"
#include "platform/ClipboardBridge.h"
#include "platform/IAPBridge.h"
#include "platform/IosDeviceServices.h"
#include "platform/PhoneServices.h"
#include "platform/PlatformLuaClasses.h"
#include "platform/ios/KeychainManager.h"
#include "sim/ios/SignInWithApple.h"
#include "tests/platform/PurchaseFixture.h"

using ::testing::HasSubstr;
using namespace std::string_literals;

namespace {

// The phone starts with known contents: a pasteboard text, a device id in the keychain, no
// payments and no shares. A test makes its calls and then compares NativeSide(), one line of text
// describing all of these places, so that a side effect in an unexpected place is caught as well.
class NativeArgumentTest : public platformtest::PurchaseFixture {
 protected:
  void SetUp() override {
    PurchaseFixture::SetUp();
    engine::PlayerConfig config;
    config.application.persistentDataPath = dir.path / "persistent";
    player = std::make_unique<engine::Player>(config);
    platform::AttachPhoneRunLoop(*player);
    core::HostHooks::deviceServices.Install(std::make_shared<platform::IosDeviceServices>());
    bridge = engine::GameObject::New("Shop")->AddComponent<platform::IAPBridge>();
    player->Step();  // the receiver starts and registers with the store
    // These two values are markers: a refused call that overwrote or cleared either place would
    // change the text NativeSide() returns.
    sim::Pasteboard::General().SetString("kept");
    KeychainSaveValue("KEPT-DEVICE-ID");
  }
  // The player and its bridge go before the base fixture takes away the store and the payment
  // queue they work with.
  void TearDown() override {
    core::HostHooks::deviceServices.Install(nullptr);
    platform::AppleSignInBridge::Reset();
    sim::SignInWithApplePlugin::Shared().Reset();
    player.reset();
    PurchaseFixture::TearDown();
  }
  // What the native side saw: purchase results, payments, pasteboard, share sheet, keychain.
  std::string NativeSide() {
    // A purchase takes several frames to pass through the run loop, so the frames run first;
    // otherwise a payment that slipped through could be missed.
    for (int i = 0; i < 4; ++i) player->Step();
    return std::to_string(platform::IAPBridge::Receiver()->keptResults()) + " results, " + std::to_string(Unfinished()) +
           " payments, pasteboard " + sim::Pasteboard::General().String().value_or("(none)") + ", " +
           std::to_string(sim::ShareSheet::Shared().count()) + " shares, keychain " +
           Take(KeychainLoadValue()).value_or("(none)") + ", coins.100 order " +
           platform::KeychainManager::Load("coins.100").value_or("(none)");
  }

  std::unique_ptr<engine::Player> player;
  engine::Ref<platform::IAPBridge> bridge;
};

// The case is built before the fixture exists, so the call receives the running test and its
// bridge as arguments and does not capture them.
struct RefusedCase {
  const char* name;
  std::function<void(NativeArgumentTest&, engine::Ref<platform::IAPBridge>&)> call;
  const char* message;  // a piece of the error's text
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages in place of the struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The wording must match the text built in NativeSide() exactly, including separators and the
// "(none)" fallback.
const std::string kUntouched =
    "0 results, 0 payments, pasteboard kept, 0 shares, keychain KEPT-DEVICE-ID, coins.100 order (none)";

class RefusedText : public NativeArgumentTest, public ::testing::WithParamInterface<RefusedCase> {};

// ADD_FAILURE does not throw, so the state check at the end runs even when the call was wrongly
// accepted. An exception of another type is not caught here and fails the test.
TEST_P(RefusedText, IsAnArgumentErrorAndReachesNothing) {
  try {
    GetParam().call(*this, bridge);
    ADD_FAILURE() << "no error";
  } catch (const platform::NativeArgumentError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    EXPECT_THAT(e.what(), HasSubstr("NUL"));
  }
  EXPECT_EQ(NativeSide(), kUntouched);
}

// The s suffix is essential: it builds the string from the literal's full length, while a
// conversion from a C string would stop at the NUL and leave nothing to refuse. In new cases, do
// not put an octal digit straight after \0, since it would become part of the escape. The Finish
// case with a lone NUL and the image text ending in one show that position does not matter.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, RefusedText,
    ::testing::Values(
        RefusedCase{"BuyProductId", [](auto&, auto& b) { b->Buy("coins.100\0.evil"s, "order-1"); },
                    "IAPBridge.Buy: bad argument (the product id"},
        RefusedCase{"BuyOrderId", [](auto&, auto& b) { b->Buy("coins.100", "order\0-1"s); },
                    "IAPBridge.Buy: bad argument (the order id"},
        RefusedCase{"FinishProductId", [](auto&, auto& b) { b->Finish("coins.100\0x"s, "order-1"); },
                    "IAPBridge.Finish: bad argument (the product id"},
        RefusedCase{"FinishOrderId", [](auto&, auto& b) { b->Finish("coins.100", "\0"s); },
                    "IAPBridge.Finish: bad argument (the order id"},
        RefusedCase{"ClipboardText", [](auto&, auto&) { platform::ClipboardBridge::CopyText("a\0b"s); },
                    "ClipboardBridge.CopyText: bad argument (the text"},
        RefusedCase{"InfoPlistKey", [](auto&, auto&) { core::DeviceUtility::InfoPlistValue("CFBundleVersion\0x"s); },
                    "GameUtility.InfoPlistValue: bad argument (the key"},
        RefusedCase{"ShareText", [](auto&, auto&) { core::DeviceUtility::ShareText("look\0here"s, ""); },
                    "GameUtility.ShareText: bad argument (the text"},
        RefusedCase{"ShareUrl", [](auto&, auto&) { core::DeviceUtility::ShareText("look", "https://a.example/\0x"s); },
                    "GameUtility.ShareText: bad argument (the URL"},
        RefusedCase{"ShareImageText",
                    [](auto&, auto&) { core::DeviceUtility::ShareImage("look\0"s, std::optional<std::string>("\x89PNG")); },
                    "GameUtility.ShareImage: bad argument (the text"},
        RefusedCase{"DeviceIdForTheKeychain",
                    [](auto&, auto&) {
                      // Storing this preference is accepted; the refusal comes from the lookup.
                      // The id has 13 characters counting the NUL, so it passes the ten-character
                      // minimum and goes on to the keychain, where it is refused.
                      engine::PlayerPrefs::SetString(std::string(core::settings::kDeviceIdKey), "PREF-ID\0-0001"s);
                      core::DeviceUtility::GetDeviceId();
                    },
                    "GameUtility.GetDeviceId: bad argument (the device id"},
        RefusedCase{"SignInUserId",
                    [](auto&, auto&) { platform::AppleSignInBridge::GetCredentialState("user\0x"s, [](int) {}); },
                    "AppleSignInBridge.GetCredentialState: bad argument (the user id"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refusals: ordinary texts do change the native side. The purchase remains
// as one payment because it is never finished, its result is kept because no callback is set, and
// its order id is stored under the product id.
TEST_F(NativeArgumentTest, TextsWithoutANulStillGoThrough) {
  bridge->Buy("coins.100", "order-1");
  platform::ClipboardBridge::CopyText("copied");
  core::DeviceUtility::ShareText("look", "https://a.example/");
  EXPECT_EQ(NativeSide(),
            "1 results, 1 payments, pasteboard copied, 1 shares, keychain KEPT-DEVICE-ID, coins.100 order order-1");
}

TEST_F(NativeArgumentTest, ScriptsGetTheRefusalAsALuaError) {
  luakit::ScriptStateOptions options;
  options.registerClasses = [](lua_State* L) { platform::RegisterPlatformClasses(L); };
  luakit::ScriptState state(options);
  try {
    // In the raw C++ literal \0 stays as two characters, and Lua's own escape turns it into the
    // NUL. IAPBridge.Instance is the bridge made in SetUp.
    state.RunChunk(R"(IAPBridge.Instance:Buy("coins.100\0.evil", "order-1"))");
    ADD_FAILURE() << "no error";
  } catch (const luakit::ScriptError& e) {
    // The C++ error crosses the Lua boundary with its message intact, so a script author sees
    // which operation and which argument were refused.
    EXPECT_THAT(e.what(), HasSubstr("IAPBridge.Buy: bad argument (the product id holds a NUL character)"));
  }
  // This runs in the same state, which must remain usable after the first error.
  EXPECT_THROW(state.RunChunk(R"(ClipboardBridge.CopyText("a\0b"))"), luakit::ScriptError);
  EXPECT_EQ(NativeSide(), kUntouched);
}

}  // namespace
