/*
 * Runs coroutines on a player with a fixed frame length and checks the exact frame in which they
 * resume. The routines write to the fixture's log through Note, which puts the frame count in
 * front, so comparing strings checks order and timing together. StartCoroutine runs a routine up
 * to its first wait before it returns, and the following Step calls carry it on, so a start before
 * the first Step is logged under frame 0.
 */
#include <gtest/gtest.h>

#include "engine/AsyncOperation.h"
#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "engine/Time.h"

using namespace engine;

namespace {
class Host : public Behaviour {};

struct Fixture : ::testing::Test {
  Fixture() {
    player.application().targetFrameRate = 10;  // manual clock: exactly 0.1 s a frame
    host = GameObject::New("host")->AddComponent<Host>();
  }
  Player player;
  Ref<Host> host;
  std::vector<std::string> log;
  void Note(std::string s) { log.push_back(std::to_string(Time::frameCount()) + ":" + s); }
};

Coroutine Seconds(Fixture* f, double s) {
  f->Note("begin");
  co_await WaitForSeconds{s};
  // std::to_string writes a double with six decimals, which is why the test expects "after
  // 1.000000".
  f->Note("after " + std::to_string(s));
}

Coroutine Frames(Fixture* f) {
  f->Note("a");
  co_await NextFrame{};
  f->Note("b");
  co_await WaitForEndOfFrame{};
  f->Note("c");
  co_await NextFrame{};
  f->Note("d");
}

Coroutine Child(Fixture* f) {
  f->Note("child start");
  co_await NextFrame{};
  f->Note("child end");
}

Coroutine Parent(Fixture* f) {
  f->Note("parent start");
  co_await Child(f);
  f->Note("parent resumed");
}

Coroutine Thrower(Fixture* f) {
  co_await NextFrame{};
  f->Note("throwing");
  throw std::runtime_error("from child");
}

Coroutine Catcher(Fixture* f) {
  try {
    // The child's exception is rethrown out of this co_await, so an ordinary try block around it
    // is enough.
    co_await Thrower(f);
  } catch (const std::exception& e) {
    f->Note(std::string("caught ") + e.what());
  }
}

// The operation is taken by value, so the suspended routine shares its ownership with the test.
Coroutine AwaitOperation(Fixture* f, std::shared_ptr<AsyncOperation> op) {
  co_await WaitFor{op};
  f->Note("done");
}

// Never returns by itself; it ends when its handle is stopped or its object goes inactive.
Coroutine Forever(Fixture* f) {
  for (;;) {
    f->Note("tick");
    co_await NextFrame{};
  }
}
}  // namespace

using CoroutineTest = Fixture;

TEST_F(CoroutineTest, WaitForSecondsOnTheManualClock) {
  player.Step();  // frame 1 at t=0
  host->StartCoroutine(Seconds(this, 1.0));
  // Twelve more steps lead to frame 13, two past the expected resume, so a second or late entry
  // would show in the log.
  for (int i = 0; i < 12; ++i) player.Step();
  // Started in frame 1 (t=0); t reaches 1.0 in frame 11.
  EXPECT_EQ(log, (std::vector<std::string>{"1:begin", "11:after 1.000000"}));
}

// A wait of no time, or of less than a frame, started in Update resumes in the next frame,
// never in the frame that started it.
class Waiter : public Behaviour {
 public:
  Fixture* fixture = nullptr;
  double seconds = 0;
  bool started = false;
  void Update() override {
    // Update runs every frame, so without this flag each frame would start another routine and the
    // log would grow past two entries.
    if (started) return;
    started = true;
    StartCoroutine(Seconds(fixture, seconds));
  }
};

TEST_F(CoroutineTest, ShortWaitsStartedInUpdateResumeInTheNextFrame) {
  for (double seconds : {0.0, 0.01, 0.0999}) {
    log.clear();
    auto waiter = GameObject::New("waiter")->AddComponent<Waiter>();
    waiter->fixture = this;
    waiter->seconds = seconds;
    player.Step();
    // After the starting frame only "begin" may be there; a second entry would mean the wait ended
    // in the frame that began it.
    ASSERT_EQ(log.size(), 1u) << seconds;
    // stoi stops at the colon, so "4:begin" gives 4.
    const int started = std::stoi(log[0]);
    player.Step();
    player.Step();
    ASSERT_EQ(log.size(), 2u) << seconds;
    EXPECT_EQ(std::stoi(log[1]), started + 1) << seconds << ": " << log[1];
    // Destroy takes effect at the end of a frame, so this waiter may still update once in the next
    // round; its flag keeps it from logging.
    Object::Destroy(waiter->gameObject().get());
  }
}

TEST_F(CoroutineTest, NextFrameAndEndOfFrame) {
  host->StartCoroutine(Frames(this));  // before frame 1: runs to its first wait at once
  // The end-of-frame wait resumes within frame 1, after the NextFrame wait did, so b and c share a
  // frame and d comes in frame 2.
  for (int i = 0; i < 4; ++i) player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"0:a", "1:b", "1:c", "2:d"}));
}

TEST_F(CoroutineTest, NestedRoutineRunsFirstAndResumesItsCallerInTheSameFrame) {
  host->StartCoroutine(Parent(this));
  for (int i = 0; i < 3; ++i) player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"0:parent start", "0:child start", "1:child end", "1:parent resumed"}));
  EXPECT_EQ(player.runningCoroutines(), 0u);
}

TEST_F(CoroutineTest, ExceptionFromNestedRoutineReachesTheCaller) {
  host->StartCoroutine(Catcher(this));
  for (int i = 0; i < 3; ++i) player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"1:throwing", "1:caught from child"}));
}

TEST_F(CoroutineTest, StopByHandleAndByDeactivation) {
  auto h = host->StartCoroutine(Forever(this));
  player.Step();
  host->StopCoroutine(h);
  player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"0:tick", "1:tick"}));
  log.clear();
  // Two frames have run, so the immediate first tick is logged under frame 2, and the deactivation
  // keeps "3:tick" from following.
  host->StartCoroutine(Forever(this));
  host->gameObject()->SetActive(false);  // the engine ends routines of inactive objects
  player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"2:tick"}));
  EXPECT_EQ(player.runningCoroutines(), 0u);
  EXPECT_FALSE(host->StartCoroutine(Forever(this)));  // refused while inactive
}

TEST_F(CoroutineTest, RoutineStoppingItselfIsSafe) {
  CoroutineHandle self;
  auto routine = [](Fixture* f, CoroutineHandle* h) -> Coroutine {
    // This first wait lets StartCoroutine return and fill `self` before the routine reads the
    // handle through h.
    co_await NextFrame{};
    f->host->StopCoroutine(*h);
    f->Note("after stop");  // still runs to the next wait; the frame is freed after it suspends
    co_await NextFrame{};
    f->Note("never");
  };
  self = host->StartCoroutine(routine(this, &self));
  for (int i = 0; i < 3; ++i) player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"1:after stop"}));
}

TEST_F(CoroutineTest, WaitForAsyncOperation) {
  auto op = std::make_shared<AsyncOperation>();
  host->StartCoroutine(AwaitOperation(this, op));
  player.Step();
  player.Step();
  EXPECT_TRUE(log.empty());
  // Completed between frames 2 and 3, so the routine resumes in frame 3.
  op->Complete();
  player.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"3:done"}));
}

TEST_F(CoroutineTest, InvokeRepeatingFirstAtOnceThenEveryInterval) {
  struct Ticker : Behaviour {
    std::vector<int64_t> frames;
    Ticker() {
      RegisterMessage("Tick", [this](const MessageArg&) { frames.push_back(Time::frameCount()); });
    }
  };
  auto t = GameObject::New("t")->AddComponent<Ticker>();
  t->InvokeRepeating("Tick", 0, 0.5);
  for (int i = 0; i < 11; ++i) player.Step();
  // 0.5 s at 0.1 s a frame is five frames: 1, then 6, then 11.
  EXPECT_EQ(t->frames, (std::vector<int64_t>{1, 6, 11}));
  EXPECT_TRUE(t->IsInvoking("Tick"));
  t->CancelInvoke("Tick");
  EXPECT_FALSE(t->IsInvoking("Tick"));
  // Six more steps reach frame 17, past frame 16 where the next tick would have been due.
  for (int i = 0; i < 6; ++i) player.Step();
  EXPECT_EQ(t->frames.size(), 3u);
}
