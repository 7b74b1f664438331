// AttributionTracker: the SDK is started with the keys of the settings, in the SDK's order, with
// debug output only when the settings turn it on; the push token goes once, by its real length.
#include "platform/AttributionTracker.h"

#include <gmock/gmock.h>

#include "core/settings/HostSettings.h"
#include "engine/GameObject.h"
#include "engine/NotificationServices.h"
#include "engine/Player.h"
#include "sim/ios/AttributionSdk.h"
#include "tests/support/CaptureLog.h"

using platform::AttributionTracker;

namespace {

class AttributionTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::AttributionSdk::Shared().Reset();
    engine::NotificationServices::SetDeviceToken(std::nullopt);
    auto& s = core::HostSettings::Instance();
    s.Set("attributionDevKey", "dev-key-1");
    s.Set("attributionAppId", "id123456789");
    s.Remove("attributionDebug");
  }
  void TearDown() override {
    auto& s = core::HostSettings::Instance();
    for (auto* key : {"attributionDevKey", "attributionAppId", "attributionDebug"}) s.Remove(key);
    engine::NotificationServices::SetDeviceToken(std::nullopt);
  }
  engine::Ref<AttributionTracker> Start() {
    auto tracker = engine::GameObject::New("Attribution")->AddComponent<AttributionTracker>();
    player.Step();
    return tracker;
  }
  engine::Player player;
};

TEST_F(AttributionTrackerTest, StartsTheSdkWithTheKeysOfTheSettingsInOrder) {
  Start();
  auto r = sim::AttributionSdk::Shared().record();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"setAppsFlyerDevKey", "setAppleAppID", "trackAppLaunch", "setIsDebug"}));
  EXPECT_EQ(r.devKey, "dev-key-1");
  EXPECT_EQ(r.appId, "id123456789");
  EXPECT_EQ(r.launches, 1);
}

struct DebugCase {
  std::optional<const char*> setting;
  bool debug;
};

class AttributionDebugTest : public AttributionTrackerTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(AttributionDebugTest, DebugIsOnlyOnWhenTheSettingSaysSo) {
  if (GetParam().setting) core::HostSettings::Instance().Set("attributionDebug", *GetParam().setting);
  Start();
  EXPECT_EQ(sim::AttributionSdk::Shared().record().debug, GetParam().debug);
}

INSTANTIATE_TEST_SUITE_P(Settings, AttributionDebugTest,
                         ::testing::Values(DebugCase{std::nullopt, false}, DebugCase{"true", true},
                                           DebugCase{"false", false}, DebugCase{"yes", false}));

TEST_F(AttributionTrackerTest, MissingKeyIsAClearErrorAndTellsTheSdkNothing) {
  core::HostSettings::Instance().Remove("attributionAppId");
  auto log = std::make_shared<reelhost::test::CaptureLog>();
  engine::Debug::SetLogHandler(log);
  Start();
  engine::Debug::SetLogHandler(nullptr);
  EXPECT_TRUE(sim::AttributionSdk::Shared().record().calls.empty());
  ASSERT_EQ(log->Exceptions().size(), 1u);
  EXPECT_THAT(log->Exceptions()[0], ::testing::HasSubstr("attributionAppId"));
}

struct TokenCase {
  const char* name;
  std::optional<size_t> bytes;  // none: the device has no token
  std::optional<size_t> kept;   // what the SDK keeps
};

class AttributionTokenTest : public AttributionTrackerTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(AttributionTokenTest, TokenGoesOnceByItsRealLength) {
  auto tracker = Start();
  std::string token;
  if (GetParam().bytes) {
    for (size_t i = 0; i < *GetParam().bytes; ++i) token.push_back(static_cast<char>(0xA0 + i));
    engine::NotificationServices::SetDeviceToken(token);
  }
  for (int i = 0; i < 5; ++i) player.Step();
  auto tokens = sim::AttributionSdk::Shared().record().uninstallTokens;
  if (!GetParam().kept) {
    EXPECT_TRUE(tokens.empty());
    EXPECT_FALSE(tracker->tokenSent());
    return;
  }
  ASSERT_EQ(tokens.size(), 1u) << "at most once";
  EXPECT_EQ(tokens[0], token.substr(0, *GetParam().kept));
  EXPECT_TRUE(tracker->tokenSent());
}

INSTANTIATE_TEST_SUITE_P(Tokens, AttributionTokenTest,
                         ::testing::Values(TokenCase{"NoToken", std::nullopt, std::nullopt},
                                           TokenCase{"ThirtyTwoBytes", 32, 32}, TokenCase{"ShortToken", 8, 8},
                                           TokenCase{"LongToken", 40, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributionTrackerTest, TokenKnownOnlyLaterIsSentWhenItArrives) {
  auto tracker = Start();
  player.Step();
  EXPECT_FALSE(tracker->tokenSent());
  engine::NotificationServices::SetDeviceToken(std::string(32, '\x01'));
  player.Step();
  EXPECT_TRUE(tracker->tokenSent());
}

}  // namespace
