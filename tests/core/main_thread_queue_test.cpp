/*
 * Checks the queue that carries actions, coroutines and application events to the main thread.
 * Actions go into a list that does not depend on an instance; an instance drains it once per Step,
 * while pause and focus go to listeners as the player sends them. The queue's functions are static
 * and its lists outlive a single test, so the fixture removes the listeners it registered. The
 * last test needs a process of its own, because it switches the queue off for good.
 */
#include <gtest/gtest.h>

#include "core/settings/CoreSettings.h"
#include "core/utility/MainThreadQueue.h"
#include "tests/support/CaptureLog.h"

using core::MainThreadQueue;
using reelhost::test::CaptureScope;

namespace {

struct MainThreadQueueTest : ::testing::Test {
  CaptureScope capture;  // before the player: it logs on shut-down
  engine::Player player;
  std::vector<std::string> order;
  std::vector<MainThreadQueue::Listener> pause, focus;

  // The registered functions refer to variables of the finished test, so one left in the static
  // lists would be called by a later test with dangling references. Removing a listener that is
  // already gone does nothing, so a test may also remove its own.
  ~MainThreadQueueTest() override {
    for (auto& l : pause) MainThreadQueue::RemovePauseListener(l);
    for (auto& l : focus) MainThreadQueue::RemoveFocusListener(l);
  }
  // The action keeps its own copy of the text but only a pointer to the fixture, so it has to run
  // while the fixture lives.
  MainThreadQueue::Action Note(std::string what) {
    return [this, what] { order.push_back(what); };
  }
  // Registers a listener and notes it for removal in the destructor. The returned handle matters:
  // adding and removing go by the handle, not by the function inside it.
  MainThreadQueue::Listener PauseListener(std::function<void(bool)> f) {
    auto l = MainThreadQueue::MakeListener(std::move(f));
    pause.push_back(l);
    MainThreadQueue::AddPauseListener(l);
    return l;
  }
};

// Writes once on each side of a frame boundary, so a test can tell the start from the resumption.
// It takes a pointer because it goes on running after the call that made it has returned.
engine::Coroutine Steps(std::vector<std::string>* order) {
  order->push_back("routine start");
  co_await engine::NextFrame();
  order->push_back("routine end");
}

}  // namespace

TEST_F(MainThreadQueueTest, EnsureInstanceMakesOnePersistentObject) {
  EXPECT_FALSE(MainThreadQueue::Instance());
  MainThreadQueue::EnsureInstance();
  auto queue = MainThreadQueue::Instance();
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->gameObject()->name(), core::settings::kMainThreadQueueObject);
  EXPECT_TRUE(queue->gameObject()->keptAcrossLoads());
  // Comparing the instances alone would miss a second, unused object, so the number of objects is
  // checked as well.
  size_t objects = player.objectCount();
  MainThreadQueue::EnsureInstance();
  EXPECT_EQ(MainThreadQueue::Instance(), queue);
  EXPECT_EQ(player.objectCount(), objects);
  EXPECT_FALSE(MainThreadQueue::IsDisabled());
}

// Posting needs no instance. The first Step has nobody to drain the list, the second runs all
// three, and the last shows that they were taken off the list when run.
TEST_F(MainThreadQueueTest, ActionsWaitForAnInstanceThenRunInOrder) {
  for (auto s : {"a", "b", "c"}) MainThreadQueue::Enqueue(Note(s));
  player.Step();
  EXPECT_TRUE(order.empty());
  MainThreadQueue::EnsureInstance();
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  player.Step();
  EXPECT_EQ(order.size(), 3u);
}

// An update runs the actions that were waiting when it began, and later ones wait for the next.
// Otherwise an action that posts itself again would keep a frame from ever ending.
TEST_F(MainThreadQueueTest, AnActionPostedByAnActionRunsAtTheNextUpdate) {
  MainThreadQueue::EnsureInstance();
  MainThreadQueue::Enqueue([this] {
    order.push_back("first");
    MainThreadQueue::Enqueue(Note("second"));
  });
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// Errors are caught for each action and not for the whole batch, so "three" still runs in the same
// Step.
TEST_F(MainThreadQueueTest, AFailingActionIsLoggedAndTheRestOfTheBatchStillRuns) {
  MainThreadQueue::EnsureInstance();
  MainThreadQueue::Enqueue(Note("one"));
  MainThreadQueue::Enqueue([] { throw std::runtime_error("action broke"); });
  MainThreadQueue::Enqueue(Note("three"));
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(capture.log->Exceptions(), (std::vector<std::string>{"action broke"}));
}

TEST_F(MainThreadQueueTest, AnEmptyActionIsAnError) {
  // The error has to come from the posting call and not from a later update, where the caller
  // could no longer be traced. The catch is written out because the parameter name inside the
  // error is checked too.
  try {
    MainThreadQueue::Enqueue(nullptr);
    FAIL() << "no error";
  } catch (const core::ArgumentMissingError& e) {
    EXPECT_EQ(e.ParamName, core::settings::kEnqueueParameter);
  }
}

TEST_F(MainThreadQueueTest, PostStartsTheRoutineOnTheQueueOrDropsItWithoutOne) {
  // Lost for good: unlike an enqueued action, a routine posted without an instance does not wait,
  // so the Step after EnsureInstance leaves the order empty.
  MainThreadQueue::Post(Steps(&order));  // no instance: dropped
  MainThreadQueue::EnsureInstance();
  player.Step();
  EXPECT_TRUE(order.empty());
  MainThreadQueue::Post(Steps(&order));
  EXPECT_TRUE(order.empty());  // nothing runs on the posting call
  // The update starts the routine, which runs up to its co_await; the following Step resumes it.
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"routine start"}));
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"routine start", "routine end"}));
}

TEST_F(MainThreadQueueTest, DestroyingTheObjectKeepsPendingActionsForTheNextInstance) {
  MainThreadQueue::EnsureInstance();
  auto first = MainThreadQueue::Instance();
  MainThreadQueue::Enqueue(Note("kept"));
  MainThreadQueue::Post(Steps(&order));  // posted while alive, runs after the instance is gone
  // Destroyed at once and without a frame in between, so the list cannot be drained before the
  // instance goes.
  engine::Object::DestroyImmediate(first->gameObject().get());
  EXPECT_FALSE(MainThreadQueue::Instance());
  // A queue component that is not the instance drains the list; the routine has nowhere to go.
  engine::GameObject::New("stray")->AddComponent<MainThreadQueue>();
  player.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"kept"}));
  // An instance existed at the time of posting, so the routine was queued and not dropped. It
  // fails when its turn comes, after "kept" has run, and the error is logged.
  ASSERT_EQ(capture.log->Exceptions().size(), 1u);
  EXPECT_EQ(capture.log->Exceptions()[0], core::NoQueueInstanceError().what());
}

TEST_F(MainThreadQueueTest, ListenersGetThePauseAndFocusStates) {
  MainThreadQueue::EnsureInstance();
  std::vector<std::string> seen;
  auto p = PauseListener([&](bool v) { seen.push_back(std::string("pause ") + (v ? "1" : "0")); });
  MainThreadQueue::AddPauseListener(p);  // already held: one registration
  auto f = MainThreadQueue::MakeListener(
      [&](bool v) { seen.push_back(std::string("focus ") + (v ? "1" : "0")); });
  // Noted by hand, as the helper above serves the pause list only.
  focus.push_back(f);
  MainThreadQueue::AddFocusListener(f);
  player.SendApplicationPause(true);
  player.SendApplicationFocus(false);
  // A single "pause 1" shows that the second add did not register the listener twice, and the
  // entries show that each list gets its own event.
  EXPECT_EQ(seen, (std::vector<std::string>{"pause 1", "focus 0"}));
  MainThreadQueue::RemovePauseListener(p);
  MainThreadQueue::RemovePauseListener(p);  // not held: nothing
  player.SendApplicationPause(false);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MainThreadQueueTest, AFailingListenerIsLoggedAndTheNextOneStillCalled) {
  MainThreadQueue::EnsureInstance();
  bool second = false;
  PauseListener([](bool) { throw std::runtime_error("listener broke"); });
  PauseListener([&](bool) { second = true; });
  player.SendApplicationPause(true);
  EXPECT_TRUE(second);
  // The logged line is made of a prefix, the error's text, a separator and the name of the error's
  // type.
  EXPECT_EQ(capture.log->CountContaining(
                std::string(core::settings::kListenerFailurePrefix) + "listener broke" +
                std::string(core::settings::kListenerFailureSeparator) + "std::runtime_error"),
            1u);
}

TEST_F(MainThreadQueueTest, ChangingAListenerListWhileItIsWalkedEndsTheWalk) {
  MainThreadQueue::EnsureInstance();
  bool later = false;
  // Declared before it is assigned, so that the lambda can refer to it. The handle is set by the
  // time the listener runs.
  MainThreadQueue::Listener self;
  self = PauseListener([&](bool) { MainThreadQueue::RemovePauseListener(self); });
  PauseListener([&](bool) { later = true; });
  // Called directly, so the error reaches the test. The first listener removes itself, the walk
  // ends there, and the second is not called.
  EXPECT_THROW(MainThreadQueue::Instance()->NotifyPause(true), core::ListenerListChangedError);
  EXPECT_FALSE(later);

  // Adding during the walk, by the last listener: detected too. Through the engine it is logged.
  auto extra = MainThreadQueue::MakeListener([](bool) {});
  pause.push_back(extra);
  PauseListener([&](bool) { MainThreadQueue::AddPauseListener(extra); });
  capture.log->Clear();
  // The first listener is gone, so the list now holds the one that sets later and then the one
  // that adds. The former is reached before the change, which is why later turns true this time.
  player.SendApplicationPause(true);
  EXPECT_TRUE(later);
  EXPECT_EQ(capture.log->Exceptions(),
            (std::vector<std::string>{core::ListenerListChangedError().what()}));

  // A listener of the other list may change this one.
  auto f =
      MainThreadQueue::MakeListener([&](bool) { MainThreadQueue::RemovePauseListener(extra); });
  focus.push_back(f);
  MainThreadQueue::AddFocusListener(f);
  // The check belongs to each list by itself: the walk over the focus list goes on although the
  // pause list shrinks meanwhile.
  EXPECT_NO_THROW(MainThreadQueue::Instance()->NotifyFocus(true));
}

// A plain TEST, since the fixture would already have made a player. The state cannot be undone, so
// the body runs in a child process, and exit code 0 means that the queue is disabled and neither
// action ran, not even the one posted once a player existed.
TEST(MainThreadQueueOutsidePlay, IsDisabledForTheRestOfTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MainThreadQueue::EnsureInstance();  // no player: tools outside play mode
        bool ran = false;
        MainThreadQueue::Enqueue([&] { ran = true; });
        engine::Player player;
        MainThreadQueue::EnsureInstance();
        MainThreadQueue::Enqueue([&] { ran = true; });
        player.Step();
        std::exit(MainThreadQueue::IsDisabled() && !ran ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
