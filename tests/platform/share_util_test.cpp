#include "engine/Behaviour.h"
#include "platform/ios/ShareUtil.h"

#include <gmock/gmock.h>

#include "core/json/JsonCodec.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "platform/ios/NativeText.h"
#include "tests/platform/DeviceFixture.h"

using namespace platform;
using platformtest::DeviceFixture;
using ::testing::HasSubstr;

namespace {

// The scripts' side: the engine object the share results are sent to.
class InviteReceiver : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "InviteReceiverForTest"; }
  InviteReceiver() {
    RegisterMessage("OnInvite", [this](const engine::MessageArg& a) { texts.push_back(std::get<std::string>(a)); });
  }
  std::vector<std::string> texts;
};

std::string PngBase64() {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x02", 24);
  return sim::Base64Encode(b + std::string(5, '\0'));
}

class ShareUtilTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    receiver = engine::GameObject::New("FirebasePlugin")->AddComponent<InviteReceiver>();
  }
  // The documents the receiver got in the next frame.
  std::vector<core::JsonMap> Delivered() {
    player.Step();
    std::vector<core::JsonMap> out;
    for (const auto& t : receiver->texts) out.push_back(core::JsonCodec::Deserialize(t).AsMap());
    receiver->texts.clear();
    return out;
  }
  static std::vector<std::string> Kinds(const sim::SharePresentation& p) {
    std::vector<std::string> out;
    for (const auto& item : p.items) {
      if (auto* s = std::get_if<std::string>(&item)) out.push_back("text:" + *s);
      if (auto* u = std::get_if<sim::Url>(&item)) out.push_back("url:" + u->absoluteString);
      if (std::holds_alternative<sim::Image>(item)) out.push_back("image");
    }
    return out;
  }

  engine::Player player;
  engine::Ref<InviteReceiver> receiver;
};

TEST_F(ShareUtilTest, ItemsFollowTheArguments) {
  const std::string png = PngBase64();
  struct Case {
    const char *text, *url, *image;
    std::vector<std::string> items;
  } cases[] = {
      {"hi", "", "", {"text:hi"}},
      {"hi", nullptr, nullptr, {"text:hi"}},
      {"hi", "https://x.test/i?c=1", "", {"text:hi", "url:https://x.test/i?c=1"}},
      {"hi", "https://x.test", png.c_str(), {"text:hi", "url:https://x.test"}},  // the image is ignored
      {"hi", "", png.c_str(), {"text:hi", "image"}},
      {"hi", "", "not base64!", {"text:hi"}},
      {"hi", "", "aGVsbG8=", {"text:hi"}},  // base64, but not an image
      {"hi", "not a url", "", {"text:hi"}},
  };
  for (const auto& c : cases) {
    sim::ShareSheet::Shared().Clear();
    ShareContent(c.text, c.url, c.image);
    ASSERT_EQ(sim::ShareSheet::Shared().count(), 1u) << c.text << " " << (c.url ? c.url : "(null)");
    EXPECT_EQ(Kinds(sim::ShareSheet::Shared().At(0)), c.items) << (c.url ? c.url : "(null)");
  }
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(ShareUtilTest, NoTextShowsAndSendsNothing) {
  const std::string png = PngBase64();
  ShareContent(nullptr, "https://x.test", png.c_str());
  ShareContent("", "https://x.test", "");
  ShareContent(nullptr, nullptr, nullptr);
  EXPECT_EQ(sim::ShareSheet::Shared().count(), 0u);
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(ShareUtilTest, ACompletedShareReachesTheReceiverInTheNextFrame) {
  ShareContent("join me", "https://x.test/invite", "");
  ASSERT_TRUE(sim::ShareSheet::Shared().Close(0, "com.apple.UIKit.activity.Message", true));
  EXPECT_TRUE(receiver->texts.empty());  // queued, not delivered at once
  auto docs = Delivered();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].size(), 4u);
  EXPECT_EQ(docs[0].At("type").AsString(), "sentinvite");
  EXPECT_EQ(docs[0].At("result").AsString(), "0");
  EXPECT_EQ(docs[0].At("message").AsString(), "completed");
  EXPECT_EQ(docs[0].At("acttype").AsString(), "com.apple.UIKit.activity.Message");
  auto log = sim::SystemLog::Shared().Lines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "act type com.apple.UIKit.activity.Message");
  EXPECT_EQ(log[1], "ok");
  EXPECT_THAT(log[2], HasSubstr("Share result SendMessageToUnity {\n  \""));
}

TEST_F(ShareUtilTest, ACancelledShareAnswersOneWithoutAnActivity) {
  ShareContent("join me", "", "");
  ASSERT_TRUE(sim::ShareSheet::Shared().Close(0, std::nullopt, false));
  auto docs = Delivered();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].At("result").AsString(), "1");
  EXPECT_EQ(docs[0].At("message").AsString(), "cancled");
  EXPECT_EQ(docs[0].At("acttype").AsString(), "(null)");
  auto log = sim::SystemLog::Shared().Lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "act type (null)");
  EXPECT_EQ(log[1], "no ok");
}

TEST_F(ShareUtilTest, AnOldSystemAnswersThreeAtOnceAndShowsNothing) {
  struct Case {
    double version;
    bool tooOld;
  } cases[] = {{1047.0, true}, {1140.11, true}, {1140.99, true}, {1141.0, false}, {1673.126, false}};
  for (const auto& c : cases) {
    sim::ShareSheet::Shared().Clear();
    sim::SystemInfo::Shared().SetFoundationVersionNumber(c.version);
    ShareContent("hi", "", "");
    auto docs = Delivered();
    EXPECT_EQ(sim::ShareSheet::Shared().count(), c.tooOld ? 0u : 1u) << c.version;
    ASSERT_EQ(docs.size(), c.tooOld ? 1u : 0u) << c.version;
    if (c.tooOld) {
      EXPECT_EQ(docs[0], (core::JsonMap{{"type", "sentinvite"}, {"result", "3"}, {"message", "ios version is too low"}}));
    }
  }
  sim::SystemInfo::Shared().SetFoundationVersionNumber(1000);
  ShareContent(nullptr, nullptr, nullptr);  // the version answers before the text is looked at
  EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(ShareUtilTest, PlacementByDevice) {
  ShareContent("phone", "", "");
  auto phone = sim::ShareSheet::Shared().At(0);
  EXPECT_FALSE(phone.popover);
  EXPECT_TRUE(phone.modalInPopover);
  EXPECT_TRUE(phone.animated);
  EXPECT_FALSE(phone.applicationActivities);

  sim::SystemInfo::Shared().SetIdiom(sim::UserInterfaceIdiom::Pad);
  sim::SystemInfo::Shared().SetRootViewSize(1024, 768);
  ShareContent("pad", "", "");
  auto pad = sim::ShareSheet::Shared().At(1);
  EXPECT_TRUE(pad.popover);
  EXPECT_TRUE(pad.arrowDown);
  EXPECT_TRUE(pad.animated);
  EXPECT_EQ(pad.sourceRect, (sim::Rect{512, 718, 0, 0}));
}

TEST_F(ShareUtilTest, DocumentsArePrettyPrintedJson) {
  std::string text = PrettyJson(ShareUtil::ResultDocument(std::string("a\"b"), true));
  EXPECT_EQ(text,
            "{\n  \"type\" : \"sentinvite\",\n  \"result\" : \"0\",\n  \"message\" : \"completed\",\n"
            "  \"acttype\" : \"a\\\"b\"\n}");
  EXPECT_EQ(core::JsonCodec::Deserialize(text).AsMap().At("acttype").AsString(), "a\"b");
}

TEST_F(ShareUtilTest, SendMessageLogsAndQueuesForTheReceiver) {
  ShareUtil::SendMessageToUnity("{\"x\":\"1\"}");
  EXPECT_EQ(sim::SystemLog::Shared().Lines(), (std::vector<std::string>{"Share result SendMessageToUnity {\"x\":\"1\"}"}));
  auto docs = Delivered();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].At("x").AsString(), "1");
}

}  // namespace
