// AppleSignInBridge: login results as JSON, one pending callback of each kind, the answers of a
// system below iOS 13 at once, and the plug-in's error codes.
#include "platform/AppleSignInBridge.h"

#include <gmock/gmock.h>

#include "core/json/JsonCodec.h"
#include "core/utility/MainThreadQueue.h"
#include "engine/Player.h"
#include "luakit/ScriptState.h"
#include "platform/PlatformLuaClasses.h"
#include "tests/support/CaptureLog.h"

using platform::AppleSignInBridge;

namespace {

class AppleSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SignInWithApplePlugin::Shared().Reset();
    AppleSignInBridge::Reset();
    engine::Debug::SetLogHandler(log);
    core::MainThreadQueue::EnsureInstance();
  }
  void TearDown() override {
    engine::Debug::SetLogHandler(nullptr);
    AppleSignInBridge::Reset();
    sim::SignInWithApplePlugin::Shared().Reset();
  }
  static core::JsonMap Parse(const std::string& text) { return core::JsonCodec::Deserialize(text).AsMap(); }

  std::shared_ptr<reelhost::test::CaptureLog> log = std::make_shared<reelhost::test::CaptureLog>();
  engine::Player player;
};

TEST_F(AppleSignInTest, SuccessfulLoginGivesTheCredentialAsJson) {
  std::vector<std::string> texts;
  AppleSignInBridge::Login([&](const std::string& t) { texts.push_back(t); });
  sim::AppleIdCredential c{"user.001", "ann@example.com", "Ann", "Lee", "token-abc", 2};
  ASSERT_TRUE(sim::SignInWithApplePlugin::Shared().CompleteLogin(c));
  player.Step();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Parse(texts[0]), (core::JsonMap{{"identityToken", "token-abc"}, {"displayName", "Ann Lee"},
                                             {"email", "ann@example.com"}, {"userId", "user.001"},
                                             {"userDetectionStatus", "LikelyReal"}}));
  EXPECT_EQ(log->CountContaining("AppleSignIn: login"), 2u);
}

TEST_F(AppleSignInTest, LoginWithoutEmailGivesTheEmptyText) {
  std::string text;
  AppleSignInBridge::Login([&](const std::string& t) { text = t; });
  sim::SignInWithApplePlugin::Shared().CompleteLogin({"u", std::nullopt, "", "", "tok", 1});
  player.Step();
  auto doc = Parse(text);
  EXPECT_EQ(doc.At("email").AsString(), "");
  EXPECT_EQ(doc.At("userDetectionStatus").AsString(), "Unknown");
}

struct FailureCase {
  long systemCode;
  int64_t code;
};

class AppleSignInFailureTest : public AppleSignInTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AppleSignInFailureTest, FailureGivesTheMappedErrorCode) {
  std::string text;
  AppleSignInBridge::Login([&](const std::string& t) { text = t; });
  sim::SignInWithApplePlugin::Shared().FailLogin(GetParam().systemCode);
  player.Step();
  EXPECT_EQ(Parse(text), (core::JsonMap{{"errorCode", GetParam().code}}));
}

INSTANTIATE_TEST_SUITE_P(Codes, AppleSignInFailureTest,
                         ::testing::Values(FailureCase{1000, 7}, FailureCase{1001, 2}, FailureCase{1002, 5},
                                           FailureCase{1003, 6}, FailureCase{1004, 3}, FailureCase{42, 1}));

TEST_F(AppleSignInTest, TwoLoginsBeforeTheAnswerCallOnlyTheFirstOnce) {
  int first = 0, second = 0;
  AppleSignInBridge::Login([&](const std::string&) { ++first; });
  AppleSignInBridge::Login([&](const std::string&) { ++second; });
  EXPECT_EQ(sim::SignInWithApplePlugin::Shared().pendingLogins(), 2) << "the second request still starts";
  sim::SignInWithApplePlugin::Shared().CompleteLogin({"u", "e", "A", "B", "t", 2});
  sim::SignInWithApplePlugin::Shared().CompleteLogin({"u", "e", "A", "B", "t", 2});
  player.Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(log->CountContaining("dropped"), 1u);
}

TEST_F(AppleSignInTest, BelowIos13BothAnswerBeforeReturning) {
  sim::SignInWithApplePlugin::Shared().SetSystemMajorVersion(12);
  std::optional<int> state;
  std::string login;
  AppleSignInBridge::GetCredentialState("user.001", [&](int s) { state = s; });
  EXPECT_EQ(state, 4);
  AppleSignInBridge::Login([&](const std::string& t) { login = t; });
  EXPECT_EQ(Parse(login), (core::JsonMap{{"errorCode", 4}}));
  EXPECT_FALSE(AppleSignInBridge::loginPending());
  EXPECT_FALSE(AppleSignInBridge::statePending());
}

TEST_F(AppleSignInTest, CredentialStateGoesToThePendingCallbackOnce) {
  std::vector<int> states;
  AppleSignInBridge::GetCredentialState("user.001", [&](int s) { states.push_back(s); });
  EXPECT_EQ(sim::SignInWithApplePlugin::Shared().lastStateUserId(), "user.001");
  sim::SignInWithApplePlugin::Shared().AnswerCredentialState(1);
  player.Step();
  EXPECT_EQ(states, std::vector<int>{1});
  AppleSignInBridge::GetCredentialState(std::nullopt, [&](int s) { states.push_back(s * 10); });
  sim::SignInWithApplePlugin::Shared().AnswerCredentialState(2);
  player.Step();
  EXPECT_EQ(states, (std::vector<int>{1, 20}));
}

}  // namespace

namespace {

// Nothing in the application starts a sign-in from scripts: neither request is registered for them.
TEST(AppleSignInForScripts, NeitherRequestIsRegistered) {
  luakit::ScriptStateOptions options;
  options.registerClasses = [](lua_State* L) { platform::RegisterPlatformClasses(L); };
  luakit::ScriptState state(options);
  auto r = state.RunChunk(R"(
    local bridge = rawget(_G, "AppleSignInBridge")
    return bridge == nil or (bridge.Login == nil and bridge.GetCredentialState == nil),
           type(AttributionTracker), type(IAPBridge)
  )");
  EXPECT_TRUE(r.at(0).ToBool());
  EXPECT_EQ(r.at(1).ToStringView(), "table");
  EXPECT_EQ(r.at(2).ToStringView(), "table");
}

}  // namespace
