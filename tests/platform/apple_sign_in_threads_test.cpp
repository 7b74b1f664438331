// Sign-in answers that the plug-in gives on threads of its own reach their callbacks on the main
// thread, at the main-thread queue's next update, once each.
#include <gtest/gtest.h>

#include <thread>

#include "core/json/JsonCodec.h"
#include "core/utility/MainThreadQueue.h"
#include "engine/Player.h"
#include "platform/AppleSignInBridge.h"
#include "tests/support/CaptureLog.h"

using platform::AppleSignInBridge;

namespace {

class AppleSignInThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SignInWithApplePlugin::Shared().Reset();
    AppleSignInBridge::Reset();
    engine::Debug::SetLogHandler(std::make_shared<reelhost::test::CaptureLog>());
    core::MainThreadQueue::EnsureInstance();
  }
  void TearDown() override {
    engine::Debug::SetLogHandler(nullptr);
    AppleSignInBridge::Reset();
  }
  engine::Player player;
};

TEST_F(AppleSignInThreadsTest, AnswersOnOtherThreadsReachTheCallbacksOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  constexpr int kRounds = 20;
  int logins = 0, states = 0;
  for (int round = 0; round < kRounds; ++round) {
    AppleSignInBridge::Login([&](const std::string& text) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      EXPECT_EQ(core::JsonCodec::Deserialize(text).AsMap().At("userId").AsString(), "user." + std::to_string(round));
      ++logins;
    });
    AppleSignInBridge::GetCredentialState("user", [&](int state) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      EXPECT_EQ(state, round % 3);
      ++states;
    });
    std::thread login([round] {
      sim::SignInWithApplePlugin::Shared().CompleteLogin({"user." + std::to_string(round), "e", "A", "B", "t", 2});
    });
    std::thread state([round] { sim::SignInWithApplePlugin::Shared().AnswerCredentialState(round % 3); });
    login.join();
    state.join();
    EXPECT_EQ(logins, round) << "nothing runs before the main thread's update";
    player.Step();
    EXPECT_EQ(logins, round + 1);
    EXPECT_EQ(states, round + 1);
  }
}

}  // namespace
