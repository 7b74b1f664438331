// Share sheets close wherever the system calls their completion; the results still reach the
// receiver on the main thread, one per share.
#include <thread>

#include "core/json/JsonCodec.h"
#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "platform/ios/ShareUtil.h"
#include "tests/platform/DeviceFixture.h"

namespace {

class InviteCounter : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "InviteCounterForTest"; }
  InviteCounter() {
    // std::get throws if the argument is not a text, so a message of another type can't pass
    // unnoticed.
    RegisterMessage("OnInvite", [this](const engine::MessageArg& a) { texts.push_back(std::get<std::string>(a)); });
  }
  // Filled without a lock, which is sound only because messages are delivered on the main thread
  // during Step.
  std::vector<std::string> texts;
};

class ShareThreadsTest : public platformtest::DeviceFixture {};

TEST_F(ShareThreadsTest, CompletionsOnOtherThreadsAreDeliveredOnTheMainThread) {
  engine::Player player;
  // The object's name and the message name together form the address to which the plug-in sends
  // its results.
  auto receiver = engine::GameObject::New("FirebasePlugin")->AddComponent<InviteCounter>();
  constexpr int kShares = 8;
  for (int i = 0; i < kShares; ++i) ShareContent(("share " + std::to_string(i)).c_str(), "", "");
  ASSERT_EQ(sim::ShareSheet::Shared().count(), size_t(kShares));
  std::vector<std::thread> threads;
  for (int i = 0; i < kShares; ++i) {
    // The index is captured by value because the loop moves on while the thread runs. Even indexes
    // complete: 0, 2, 4 and 6, so four of eight.
    threads.emplace_back([i] { sim::ShareSheet::Shared().Close(i, "activity." + std::to_string(i), i % 2 == 0); });
  }
  // All threads are joined first, so every result is already waiting when the single frame below
  // runs.
  for (auto& t : threads) t.join();
  player.Step();
  ASSERT_EQ(receiver->texts.size(), size_t(kShares));
  int completed = 0;
  for (const auto& text : receiver->texts) {
    auto doc = core::JsonCodec::Deserialize(text).AsMap();
    completed += doc.At("result").AsString() == "0";
  }
  EXPECT_EQ(completed, kShares / 2);
  // Three lines per share make 24 for eight, so none is lost when threads log at once.
  EXPECT_EQ(sim::SystemLog::Shared().Lines().size(), size_t(3 * kShares));
}

}  // namespace
