#include <gtest/gtest.h>

#include <cmath>

#include "core/script/CoroutineHost.h"
#include "core/settings/CoreSettings.h"
#include "tests/support/CaptureLog.h"

using core::CoroutineHost;
using core::TickEntry;
using engine::Ref;
using reelhost::test::CaptureScope;

namespace {

struct Probe : core::Tickable {
  std::function<void()> onTick;
  int ticks = 0;
  void Tick() override {
    ++ticks;
    if (onTick) onTick();
  }
};

std::shared_ptr<TickEntry> EntryFor(std::shared_ptr<core::Tickable> target) {
  auto e = std::make_shared<TickEntry>();
  e->Target = std::move(target);
  return e;
}

struct CoroutineHostTest : ::testing::Test {
  CaptureScope capture;  // before the player: it logs on shut-down
  engine::Player player;
  Ref<CoroutineHost> host;

  CoroutineHostTest() {
    engine::Application::SetTargetFrameRate(10);  // exactly 0.1 s a frame
    host = engine::GameObject::New("bootstrap")->AddComponent<CoroutineHost>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player.Step();
  }
};

engine::Coroutine Waits(int* steps) {
  ++*steps;
  co_await engine::WaitForSeconds(0.5);
  ++*steps;
}

}  // namespace

TEST_F(CoroutineHostTest, TicksAtOnceThenEverySecondOnceStarted) {
  EXPECT_EQ(CoroutineHost::Instance(), host);
  auto probe = std::make_shared<Probe>();
  auto entry = EntryFor(probe);
  host->Add(entry);
  EXPECT_FALSE(host->IsTicking());
  Frames(1);  // t = 0: Start, first tick
  EXPECT_FLOAT_EQ(host->Interval(), 1.0f);
  EXPECT_EQ(entry->Count, 1);
  Frames(9);  // t = 0.9
  EXPECT_EQ(entry->Count, 1);
  Frames(1);  // t = 1.0
  EXPECT_EQ(entry->Count, 2);
  Frames(20);  // t = 3.0
  EXPECT_EQ(entry->Count, 4);
  EXPECT_EQ(probe->ticks, 4);
  host->StopTicking();
  Frames(30);
  EXPECT_EQ(entry->Count, 4);
}

TEST_F(CoroutineHostTest, StartingAgainAddsAFurtherTickingBesideTheFirst) {
  auto entry = EntryFor(std::make_shared<Probe>());
  host->Add(entry);
  Frames(1);                 // tick at t = 0 on the 1.0 s ticking
  host->StartTicking(0.5f);  // a second repeating invoke: at once (next frame), then every 0.5 s
  EXPECT_FLOAT_EQ(host->Interval(), 0.5f);
  Frames(20);  // t = 0.1 .. 2.0: the 0.5 s ticking's 0.1, 0.5, 1.0, 1.5, 2.0; the 1.0 s ticking's 1.0, 2.0
  EXPECT_EQ(entry->Count, 8);
  host->StopTicking();  // ends both
  EXPECT_FALSE(host->IsTicking());
  Frames(20);
  EXPECT_EQ(entry->Count, 8);
}

// A script's Main runs before the host's own start: its ticking is kept beside the host's.
TEST_F(CoroutineHostTest, TickingStartedBeforeTheHostStartsIsKept) {
  auto entry = EntryFor(std::make_shared<Probe>());
  host->Add(entry);
  host->StartTicking(0.25f);  // before the first frame, where the host's Start adds its 1.0 s ticking
  Frames(11);                 // t = 0 .. 1.0
  // 0.25 s: 0, 0.25 (frame 0.3), 0.5, 0.75 (0.8), 1.0; 1.0 s: 0, 1.0
  EXPECT_EQ(entry->Count, 7);
}

TEST_F(CoroutineHostTest, BadIntervalsAreRefusedAndTickingGoesOn) {
  auto entry = EntryFor(std::make_shared<Probe>());
  host->Add(entry);
  Frames(1);
  for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY})
    EXPECT_THROW(host->StartTicking(bad), core::TickIntervalError);
  EXPECT_FLOAT_EQ(host->Interval(), 1.0f);
  Frames(10);
  EXPECT_EQ(entry->Count, 2);
}

TEST_F(CoroutineHostTest, AddRemoveKeepAndStop) {
  auto a = EntryFor(std::make_shared<Probe>());
  auto b = EntryFor(std::make_shared<Probe>());
  auto c = EntryFor(std::make_shared<Probe>());
  auto stranger = EntryFor(std::make_shared<Probe>());
  host->Add(a);
  host->Add(a);  // one copy
  host->Add(b);
  host->Add(c);
  host->Add(nullptr);
  EXPECT_EQ(host->Entries().size(), 3u);
  host->Remove(b);
  host->Keep(b);  // removed and kept before the tick: stays, ticked
  host->Stop(c);
  host->Remove(stranger);  // not in the list: nothing changes
  host->Stop(stranger);
  EXPECT_FALSE(stranger->Removed || stranger->Stopped);
  Frames(1);
  EXPECT_EQ(a->Count, 1);
  EXPECT_EQ(b->Count, 1);
  EXPECT_EQ(c->Count, 0);
  EXPECT_EQ(host->Entries().size(), 3u);  // a stopped entry stays in the list
  host->Remove(a);
  host->Remove(c);
  Frames(10);
  EXPECT_EQ(a->Count, 1);  // removed: not ticked, dropped at the end of the pass
  EXPECT_EQ(b->Count, 2);
  EXPECT_EQ(host->Entries(), (std::vector<std::shared_ptr<TickEntry>>{b}));
  host->Keep(c);  // already dropped: nothing changes
  EXPECT_EQ(host->Entries().size(), 1u);
}

TEST_F(CoroutineHostTest, TargetsChangingTheListDuringAPass) {
  auto first = std::make_shared<Probe>();
  auto victim = std::make_shared<Probe>();
  auto rescuer = std::make_shared<Probe>();
  auto a = EntryFor(first), b = EntryFor(rescuer), v = EntryFor(victim);
  host->Add(a);
  host->Add(v);
  host->Add(b);
  auto late = EntryFor(std::make_shared<Probe>());
  first->onTick = [&] {
    host->Remove(v);  // read before v's turn: v is skipped in this pass
    host->Add(late);  // added during the pass: ticked from the next one
  };
  rescuer->onTick = [&] { host->Keep(v); };  // kept before the end of the pass: stays
  Frames(1);
  EXPECT_EQ(v->Count, 0);
  EXPECT_EQ(late->Count, 0);
  EXPECT_EQ(host->Entries().size(), 4u);
  first->onTick = nullptr;
  rescuer->onTick = nullptr;
  Frames(10);
  EXPECT_EQ(v->Count, 1);
  EXPECT_EQ(late->Count, 1);
}

TEST_F(CoroutineHostTest, AMissingOrFailingTargetDoesNotSilenceTheOthers) {
  auto failing = std::make_shared<Probe>();
  failing->onTick = [] { throw std::runtime_error("target broke"); };
  auto empty = std::make_shared<TickEntry>();
  auto fine = EntryFor(std::make_shared<Probe>());
  auto gone = EntryFor(std::make_shared<Probe>());
  host->Add(empty);
  host->Add(EntryFor(failing));
  host->Add(gone);
  host->Add(fine);
  host->Remove(gone);
  Frames(21);  // three ticks
  EXPECT_EQ(fine->Count, 3);
  EXPECT_EQ(empty->Count, 0);
  EXPECT_EQ(host->Entries().size(), 3u);  // the removed entry was still dropped
  EXPECT_EQ(capture.log->CountContaining(core::settings::kTickTargetMissing),
            1u);  // once, not every tick
  EXPECT_EQ(capture.log->Exceptions(), (std::vector<std::string>(3, "target broke")));
}

TEST_F(CoroutineHostTest, ASecondHostLogsAndTakesOver) {
  auto second = engine::GameObject::New("other")->AddComponent<CoroutineHost>();
  EXPECT_EQ(CoroutineHost::Instance(), second);
  EXPECT_EQ(capture.log->CountContaining(core::settings::kCoroutineHostDuplicate), 1u);
  engine::Object::DestroyImmediate(second->gameObject().get());
  EXPECT_FALSE(CoroutineHost::Instance());
}

TEST_F(CoroutineHostTest, RunsCoroutinesForObjectsThatAreNotComponents) {
  int steps = 0;
  auto handle = CoroutineHost::Instance()->StartCoroutine(Waits(&steps));
  EXPECT_TRUE(handle);
  EXPECT_EQ(steps, 1);  // runs to its first wait at once
  Frames(5);            // t = 0 .. 0.4
  EXPECT_EQ(steps, 1);
  Frames(1);  // t = 0.5
  EXPECT_EQ(steps, 2);
  int stopped = 0;
  auto h2 = host->StartCoroutine(Waits(&stopped));
  host->StopCoroutine(h2);
  Frames(10);
  EXPECT_EQ(stopped, 1);
}

TEST_F(CoroutineHostTest, TheTickMessageIsFoundByName) {
  auto entry = EntryFor(std::make_shared<Probe>());
  host->Add(entry);
  EXPECT_TRUE(host->ReceiveMessage(core::settings::kTickMessage, {}));
  EXPECT_EQ(entry->Count, 1);
}
