// Share results reach the scripts' callback through the receiver object and method the share
// plug-in sends to, also when they come before the callback is set.
#include "platform/ShareResultReceiver.h"

#include <gmock/gmock.h>

#include "core/json/JsonCodec.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "tests/platform/DeviceFixture.h"

using platform::ShareResultReceiver;

namespace {

class ShareResultReceiverTest : public platformtest::DeviceFixture {
 protected:
  // Shortens a result document to one comparable text: result "0" with message "completed" becomes
  // "0:completed".
  static std::string Result(const std::string& json) {
    auto doc = core::JsonCodec::Deserialize(json).AsMap();
    return doc.At("result").AsString() + ":" + doc.At("message").AsString();
  }
  engine::Player player;
};

// The plug-in addresses its receiver by object and method name, so a mismatch in either would lose
// the results.
TEST_F(ShareResultReceiverTest, ReceiverIsTheObjectTheSharePluginSendsTo) {
  auto receiver = ShareResultReceiver::EnsureInstance();
  EXPECT_EQ(receiver->gameObject()->name(), platform::ShareUtil::kReceiverObject);
  EXPECT_TRUE(receiver->HasMessage(platform::ShareUtil::kReceiverMethod));
  EXPECT_EQ(ShareResultReceiver::EnsureInstance().get(), receiver.get()) << "one receiver";
}

TEST_F(ShareResultReceiverTest, ResultsReachTheCallbackAndEarlierOnesWaitForIt) {
  ShareResultReceiver::EnsureInstance();
  ShareContent("first", "", "");
  ShareContent("second", "https://example.com/invite", "");
  sim::ShareSheet::Shared().Close(0, "com.apple.UIKit.activity.Message", true);
  sim::ShareSheet::Shared().Close(1, std::nullopt, false);
  // Delivers both results while no callback is set, so the receiver has to keep them.
  player.Step();
  std::vector<std::string> seen;
  // Setting the callback hands over the kept results at once and in order, with no further frame
  // in between.
  ShareResultReceiver::SetResultCallback([&](const std::string& t) { seen.push_back(Result(t)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"0:completed", "1:cancled"}));
  // On this version the share is answered without a sheet being closed, and the callback set
  // earlier still receives the result.
  sim::SystemInfo::Shared().SetFoundationVersionNumber(1100);
  ShareContent("third", "", "");
  player.Step();
  EXPECT_EQ(seen.back(), "3:ios version is too low");
}

}  // namespace
