/*
 * Exercises the device helpers both from C++ and through the Lua names scripts use, with fakes in
 * place of the device services and the managers. Each fake records its calls as text, and Lua
 * chunks record theirs with note, so a test compares one comma-joined string that fixes content
 * and order together. Tests install or remove a hook to switch between a present and an absent
 * service, and then look for a result, a log line or an error. A few go without the Lua host, to
 * show what the helpers do when no script host exists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/utility/DeviceUtility.h"
#include "core/utility/PlatformServiceStub.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/LuaHostFixture.h"

using core::DeviceUtility;
using reelhost::test::FakeDeviceServices;
using reelhost::test::FakeManagers;
using reelhost::test::HookScope;

namespace {

// Has 14 characters, so it passes the length check that turns away a stored id of nine.
constexpr const char* kEngineId = "ENGINE-ID-0001";

// A host with fake device services installed and a fixed engine identifier.
struct DeviceHost {
  // The hook scope is declared first and so destroyed last, after the script host and the fake
  // device that are used under it.
  HookScope hooks;
  reelhost::test::LuaHostFixture lua;
  std::shared_ptr<FakeDeviceServices> device = std::make_shared<FakeDeviceServices>();
  DeviceHost() {
    // Has to run before a test calls a helper, since the services are looked up through this hook.
    // A test may install another object or nullptr later to replace the fake.
    core::HostHooks::deviceServices.Install(device);
    engine::SystemInfo::SetDeviceUniqueIdentifier(kEngineId);
  }
  // The identifier is global engine state, so it is reset here to keep it out of other tests.
  ~DeviceHost() { engine::SystemInfo::SetDeviceUniqueIdentifier(""); }
  // Joins the recorded calls in order, for example "load,save ENGINE-ID-0001". It reads this
  // host's own fake, even when a test has since installed another one.
  std::string DeviceCalls() const {
    std::string out;
    for (const auto& c : device->calls) out += (out.empty() ? "" : ",") + c;
    return out;
  }
  // Runs the Lua body in pcall and notes "true" or "false:<message>".
  std::string Protected(const std::string& body) {
    // Drops earlier notes, so the result describes this run alone. Notes made by the body itself
    // come before the final "true" or "false:" entry. The closing text follows the body on the
    // same line, so a body must not end in a Lua line comment.
    lua.ClearCalls();
    lua.host->RunChunk("local ok, err = pcall(function() " + body +
                       " end) note(ok and 'true' or ('false:' .. tostring(err)))");
    return lua.Calls();
  }
};

// ---- device id ----

struct DeviceIdCase {
  const char* name;
  // Without a value the preference is left unset, or the keychain has no item.
  std::optional<std::string> preference, keychain;
  std::string expected;  // also what the preference holds afterwards
  std::string keychainAfter;
  // The device calls expected, in order. A missing save here means the keychain already held the
  // right id.
  std::string calls;
};

class DeviceIdTest : public ::testing::TestWithParam<DeviceIdCase> {};

// A preference of at least ten characters wins, then a long enough keychain id, then the engine
// identifier. The winner is written to the preference, and to the keychain only where it differs.
// With the nine-character "012345678" and "KEYCHAIN-ID-1", the keychain id is returned and
// replaces the preference, and the only call is the load.
TEST_P(DeviceIdTest, RepairsThePreferenceAndTheKeychainItem) {
  const auto& c = GetParam();
  DeviceHost h;
  if (c.preference) engine::PlayerPrefs::SetString(std::string(core::settings::kDeviceIdKey), *c.preference);
  h.device->keychain = c.keychain;

  EXPECT_EQ(DeviceUtility::GetDeviceId(), c.expected);
  EXPECT_EQ(engine::PlayerPrefs::GetString(std::string(core::settings::kDeviceIdKey)), c.expected);
  EXPECT_EQ(h.device->keychain.value_or(""), c.keychainAfter);
  EXPECT_EQ(h.DeviceCalls(), c.calls);
}

// The pair of nine and ten characters pins the shortest valid preference. The last argument names
// each test after its case, so the names must be unique and hold only characters GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceIdTest,
    ::testing::Values(
        DeviceIdCase{"CleanDeviceTakesTheEngineIdentifierIntoBoth", std::nullopt, std::nullopt, kEngineId, kEngineId,
                     "load,save ENGINE-ID-0001"},
        DeviceIdCase{"AfterReinstallTheKeychainIdComesBack", std::nullopt, "KEYCHAIN-ID-1", "KEYCHAIN-ID-1",
                     "KEYCHAIN-ID-1", "load"},
        DeviceIdCase{"TenCharacterPreferenceIsValid", "0123456789", "0123456789", "0123456789", "0123456789", "load"},
        DeviceIdCase{"NineCharacterPreferenceIsReplaced", "012345678", std::nullopt, kEngineId, kEngineId,
                     "load,save ENGINE-ID-0001"},
        DeviceIdCase{"NineCharacterPreferenceYieldsToTheKeychain", "012345678", "KEYCHAIN-ID-1", "KEYCHAIN-ID-1",
                     "KEYCHAIN-ID-1", "load"},
        DeviceIdCase{"ValidPreferenceOverwritesADifferentKeychainId", "PREF-ID-0001", "KEYCHAIN-ID-1", "PREF-ID-0001",
                     "PREF-ID-0001", "load,save PREF-ID-0001"},
        DeviceIdCase{"ShortKeychainIdIsReplaced", std::nullopt, "short", kEngineId, kEngineId,
                     "load,save ENGINE-ID-0001"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keychain keeps its item until the new one is saved: a save that fails loses nothing.
TEST(GameUtilityDevice, DeviceIdSaveThatFailsLeavesTheKeychainsItem) {
  // Notes the attempt but leaves the stored item as it was, which is how a failed save looks to
  // the caller.
  struct FailingSaves : FakeDeviceServices {
    void KeychainSaveValue(std::string_view value) override { calls.push_back("save (fails) " + std::string(value)); }
  };
  struct Case {
    std::optional<std::string> preference, keychain;
    std::string expected;
  };
  // Both cases need a save: in the first a valid preference differs from the keychain, in the
  // second the keychain id is too short and the engine identifier takes over. The id is still
  // returned although it could not be stored.
  for (const Case& c : {Case{"PREF-ID-0001", "KEYCHAIN-ID-1", "PREF-ID-0001"}, Case{std::nullopt, "short", kEngineId}}) {
    DeviceHost h;
    auto failing = std::make_shared<FailingSaves>();
    failing->keychain = c.keychain;
    // Replaces the fake that the host installed, so the checks below look at this object and not
    // at the host's device.
    core::HostHooks::deviceServices.Install(failing);
    if (c.preference) engine::PlayerPrefs::SetString(std::string(core::settings::kDeviceIdKey), *c.preference);
    EXPECT_EQ(DeviceUtility::GetDeviceId(), c.expected);
    EXPECT_EQ(failing->keychain, c.keychain) << c.expected;
  }
}

TEST(GameUtilityDevice, DeviceIdWithoutDeviceServicesIsOneErrorLineAndTheEngineIdentifier) {
  DeviceHost h;
  core::HostHooks::deviceServices.Install(nullptr);
  EXPECT_EQ(DeviceUtility::GetDeviceId(), kEngineId);
  // Counted before the second request, so the single line belongs to the C++ call alone.
  EXPECT_EQ(h.lua.Errors("GameUtility.GetDeviceId: no device services are installed"), 1u);
  EXPECT_EQ(h.lua.Eval("GameUtility.GetDeviceId(true)"), kEngineId);  // now from the preference
}

// ---- version string and Info.plist ----

TEST(GameUtilityDevice, VersionStringAddsTheBundleVersionOnlyWhenThereIsOne) {
  DeviceHost h;
  h.device->bundleVersion = "45";
  EXPECT_EQ(DeviceUtility::GetVersionString(), engine::Application::version() + ".45");
  EXPECT_EQ(h.lua.Eval("GameUtility.GetVersionString()"), engine::Application::version() + ".45");
  // The script's Application.version carries the bundle version too, while the engine's own
  // version stays plain.
  EXPECT_EQ(h.lua.Eval("Application.version"), engine::Application::version() + ".45");
  h.device->bundleVersion = "";
  EXPECT_EQ(DeviceUtility::GetVersionString(), engine::Application::version());
  h.device->bundleVersion.reset();
  EXPECT_EQ(DeviceUtility::GetVersionString(), engine::Application::version());
  // An empty and an absent bundle version are ordinary cases. Only missing services write the
  // error line, which is why the count at the end is one.
  core::HostHooks::deviceServices.Install(nullptr);
  EXPECT_EQ(DeviceUtility::GetVersionString(), engine::Application::version());
  EXPECT_EQ(h.lua.Errors("GameUtility.GetVersionString: no device services are installed"), 1u);
}

TEST(GameUtilityDevice, InfoPlistValueIsTheServicesValueOrNil) {
  DeviceHost h;
  h.device->plist["CFBundleName"] = "Reels";
  EXPECT_EQ(h.lua.Eval("GameUtility.InfoPlistValue('CFBundleName')"), "Reels");
  EXPECT_EQ(h.lua.Eval("GameUtility.InfoPlistValue('Missing')"), "nil");
}

// ---- sharing ----

TEST(GameUtilityDevice, ShareTextSharesThenWritesTheLine) {
  DeviceHost h;
  h.lua.host->RunChunk("GameUtility.ShareText('Play with me', 'https://example.invalid/x')");
  // A share is recorded as text, link and image with bars between them. The last part is empty
  // because a text share has no image.
  EXPECT_EQ(h.DeviceCalls(), "share Play with me|https://example.invalid/x|");
  EXPECT_EQ(h.lua.capture.log->CountContaining(core::settings::kShareLogLine), 1u);
}

TEST(GameUtilityDevice, ShareImageWithoutAnImageWritesOneLineAndSharesNothing) {
  DeviceHost h;
  h.lua.host->RunChunk("GameUtility.ShareImage('Look', nil)");
  // Nothing reaches the device, yet the share line is still written once.
  EXPECT_EQ(h.DeviceCalls(), "");
  EXPECT_EQ(h.lua.capture.log->CountContaining(core::settings::kShareLogLine), 1u);
}

TEST(GameUtilityDevice, ShareImageSendsTheBytesInStandardBase64AndWritesTheLineTwice) {
  DeviceHost h;
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string at once. The literal is split because a and b are hex digits and would be read as part
  // of the \xff escape.
  DeviceUtility::ShareImage("Look", std::string("\x00\x01\xfe\xff" "ab", 6));
  DeviceUtility::ShareImage("One", std::string("\xfb", 1));
  // These bytes are chosen to give both + and /, the two characters in which standard Base64
  // differs from the URL form. The single byte 0xfb gives "+w==", which also checks the padding.
  EXPECT_EQ(h.DeviceCalls(), "share Look||AAH+/2Fi,share One||+w==");
  EXPECT_EQ(h.lua.capture.log->CountContaining(core::settings::kShareLogLine), 4u);
}

// ---- reachability ----

TEST(GameUtilityDevice, ReachabilityIsTwoReadOnlyVariables) {
  DeviceHost h;
  struct Case {
    engine::NetworkReachability value;
    const char* reachable;
    const char* lan;
  };
  for (auto c : {Case{engine::NetworkReachability::NotReachable, "false", "false"},
                 Case{engine::NetworkReachability::ReachableViaCarrierDataNetwork, "true", "false"},
                 Case{engine::NetworkReachability::ReachableViaLocalAreaNetwork, "true", "true"}}) {
    engine::Application::SetInternetReachability(c.value);
    EXPECT_EQ(h.lua.Eval("GameUtility.IsNetworkReachable"), c.reachable);
    EXPECT_EQ(h.lua.Eval("GameUtility.IsReachableViaLan"), c.lan);
  }
  // Assigning raises a Lua error, so the answer is a "false:" text and not "true".
  EXPECT_NE(h.Protected("GameUtility.IsNetworkReachable = true"), "true");
}

// ---- scripts and memory ----

TEST(GameUtilityDevice, CallScriptFunctionPassesEveryArgumentAndReturnsTheResultsAsAnArray) {
  DeviceHost h;
  // 2 + 3 gives 5, the third argument comes back unchanged and 'done' follows, so the array has
  // three entries. A function that does not exist gives nil and raises no error.
  h.lua.host->RunChunk(R"lua(
    Game = { Sum = function(a, b, c) return a + b, c, 'done' end }
    local r = GameUtility.CallScriptFunction('Game', 'Sum', 2, 3, 'third')
    note(#r) note(r[1]) note(r[2]) note(r[3])
    note(GameUtility.CallScriptFunction('Game', 'Missing'))
  )lua");
  EXPECT_EQ(h.lua.Calls(), "3,5,third,done,nil");
}

// Only a player and the hooks exist here, so the call has no Lua state to go to and returns an
// empty optional.
TEST(GameUtilityDevice, CallScriptFunctionWithoutAScriptHostIsNone) {
  HookScope hooks;
  engine::Player player;
  EXPECT_FALSE(DeviceUtility::CallScriptFunction("Game", "Sum", {}).has_value());
}

TEST(GameUtilityDevice, CleanupMemoryStartsThePrefabCleanupAndFailsWithoutALoader) {
  DeviceHost h;
  EXPECT_THAT(h.Protected("GameUtility.CleanupMemory()"),
              ::testing::MatchesRegex("false:.*GameUtility.CleanupMemory: there is no prefab loader"));
  // Collecting garbage needs no loader and succeeds while the memory cleanup above still fails.
  EXPECT_EQ(h.Protected("GameUtility.CollectGarbage()"), "true");
  FakeManagers fake;
  HookScope::FillWith(fake);
  EXPECT_EQ(h.Protected("GameUtility.CleanupMemory()"), "true");
  EXPECT_EQ(fake.Calls(), "StartCleanup");
}

TEST(GameUtilityDevice, LoadingShortcutsDoNothingUntilThePanelExists) {
  DeviceHost h;
  // Scripts may call these before the loading panel exists: the calls are dropped without an error
  // and are not replayed, as the fake below sees only the second pair.
  EXPECT_EQ(h.Protected("GameUtility.ShowLoading(true) GameUtility.SetLoadingState(false, 'Lobby')"), "true");
  FakeManagers fake;
  HookScope::FillWith(fake);
  EXPECT_EQ(h.Protected("GameUtility.ShowLoading(true) GameUtility.SetLoadingState(false, 'Lobby')"), "true");
  EXPECT_EQ(fake.Calls(), "SetVisible true,SetState false Lobby");
}

// ---- bundle shortcuts ----

TEST(GameUtilityDevice, BundleShortcutsReachTheBundleManagerInOrder) {
  DeviceHost h;
  FakeManagers fake;
  HookScope::FillWith(fake);
  EXPECT_EQ(h.Protected(R"lua(
    GameUtility.LoadBundle('lobby', function(...) note('loaded ' .. select('#', ...)) end)
    GameUtility.PreloadBundles({ 'a', 'b', 'c' })
    GameUtility.SetKeepList({ 'lua', 'fonts' })
    GameUtility.ReleaseBundle('lobby')
    GameUtility.BundleHook()
    GameUtility.BundleHook('games/reel')
    GameUtility.UnloadPackage('games/other')
    GameUtility.UnloadPackage()
    GameUtility.ResetBundles()
    GameUtility.ResetBundlesNow()
  )lua"),
            "true");
  // A preload becomes one load per name without a callback. BundleHook with a package name acts as
  // UnloadPackage, and both of them called without a name reach the empty hook. ResetBundles takes
  // the asynchronous reset and ResetBundlesNow the direct one.
  EXPECT_EQ(fake.Calls(),
            "LoadBundle lobby +callback,LoadBundle a,LoadBundle b,LoadBundle c,SetKeepList lua fonts,"
            "ReleaseBundle lobby,EmptyHook,UnloadPackage games/reel,UnloadPackage games/other,EmptyHook,"
            "ResetAsync,Reset");
  // Removes the "true" left by the protected call, so what follows comes from the load callback
  // alone.
  h.lua.ClearCalls();
  fake.FinishLoads();
  EXPECT_EQ(h.lua.Calls(), "loaded 0");  // the record is not handed to the script
}

TEST(GameUtilityDevice, BundleShortcutsFailWithoutABundleManagerOrWithBadArguments) {
  DeviceHost h;
  EXPECT_THAT(h.Protected("GameUtility.LoadBundle('lobby', nil)"),
              ::testing::MatchesRegex("false:.*GameUtility.LoadBundle: there is no bundle manager"));
  FakeManagers fake;
  HookScope::FillWith(fake);
  EXPECT_NE(h.Protected("GameUtility.PreloadBundles(nil)"), "true");
  EXPECT_NE(h.Protected("GameUtility.BundleHook('a', 'b')"), "true");
  EXPECT_NE(h.Protected("GameUtility.BundleHook(12)"), "true");
  // The three bad calls raise their errors before anything is passed on to the manager.
  EXPECT_EQ(fake.Calls(), "");
  // A load whose Lua function is released before it finishes calls nothing.
  EXPECT_EQ(h.Protected("GameUtility.LoadBundle('x', nil)"), "true");
  h.lua.ClearCalls();
  fake.FinishLoads();
  EXPECT_EQ(h.lua.Calls(), "");
}

TEST(GameUtilityDevice, ResetsNeedAScriptHost) {
  HookScope hooks;
  engine::Player player;
  FakeManagers fake;
  HookScope::FillWith(fake);
  // A bundle manager is present, so the error is about the script host. It is thrown before the
  // manager is touched, as the empty call list shows.
  EXPECT_THROW(DeviceUtility::ResetBundles(), core::MissingManagerError);
  EXPECT_THROW(DeviceUtility::ResetBundlesNow(), core::MissingManagerError);
  EXPECT_EQ(fake.Calls(), "");
}

// ---- PlatformServiceStub ----

TEST(GameUtilityDevice, PlatformServiceStubIsAnInstanceWithEmptyServices) {
  DeviceHost h;
  h.lua.host->RunChunk(R"lua(
    note(PlatformServiceStub.Instance)
    local go = GameObject.New('Stub')
    go:AddComponent('PlatformServiceStub')
    local stub = PlatformServiceStub.Instance
    stub:Request1(function() note('called') end)
    stub:Request2('a', function() note('called') end)
    stub:Request3('a', 'b', function() note('called') end)
    note(stub:Flag())
  )lua");
  // Gives the stub a frame, so that a callback put off to a later step would show up as "called".
  h.lua.player->Step();
  EXPECT_EQ(h.lua.Calls(), "nil,false");
  EXPECT_TRUE(core::PlatformServiceStub::Instance());
}

// The instance is the newest stub that woke and is never cleared: once that object is destroyed
// it reads nil (a destroyed object does), also while an older stub lives on.
TEST(GameUtilityDevice, PlatformServiceStubInstanceIsTheNewestStubAndReadsNilOnceItIsDestroyed) {
  DeviceHost h;
  // Both stubs are Lua globals because the second chunk still needs the first one. The notes read:
  // the newer stub is the instance, then the instance is nil, then the older stub is still alive
  // without having taken its place.
  h.lua.host->RunChunk(R"lua(
    first = GameObject.New('First'):AddComponent('PlatformServiceStub')
    second = GameObject.New('Second'):AddComponent('PlatformServiceStub')
    note(PlatformServiceStub.Instance == second)
    Object.Destroy(second.gameObject)
  )lua");
  h.lua.player->Step();
  h.lua.host->RunChunk("note(PlatformServiceStub.Instance) note(luakit.isnull(first))");
  EXPECT_EQ(h.lua.Calls(), "true,nil,false");
}

}  // namespace
