// The player's walk over behaviours in each frame phase: it skips types without the message,
// keeps a behaviour destroyed during the walk until the walk ends, and holds nothing of a
// behaviour destroyed between frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using enginetest::Log;
using enginetest::Recorder;

namespace {

// Implements LateUpdate only; its Update is the engine's default.
class LateOnly : public Behaviour {
 public:
  int lates = 0;
  void LateUpdate() override { ++lates; }
};

// Derived from a type without Update, with an Update of its own.
class LateAndUpdate : public LateOnly {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

}  // namespace

TEST(FrameWalk, ATypeWithoutTheMessageIsSkippedWhileItsSubtypeWithTheMessageGetsIt) {
  Player player;
  auto first = GameObject::New("first")->AddComponent<LateOnly>();
  player.Step();
  player.Step();  // LateOnly's missing Update is known from here on
  auto derived = GameObject::New("derived")->AddComponent<LateAndUpdate>();
  auto second = GameObject::New("second")->AddComponent<LateOnly>();
  player.Step();
  player.Step();
  EXPECT_EQ(first->lates, 4);
  EXPECT_EQ(second->lates, 2);
  EXPECT_EQ(derived->lates, 2);
  EXPECT_EQ(derived->updates, 2);
}

TEST(FrameWalk, ABehaviourDestroyedByAnEarlierOneIsHeldUntilTheWalkEndsAndGetsNoMoreMessages) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto killer = GameObject::New("killer")->AddComponent<Recorder>(&log, "K");
  auto victimObject = GameObject::New("victim");
  auto victim = victimObject->AddComponent<Recorder>(&log, "V");
  std::weak_ptr<Behaviour> victimMemory = victim.lock();
  player.Step();
  bool heldDuringWalk = false;
  killer->onUpdate = [&](Recorder&) {
    if (!victimObject) return;
    Object::DestroyImmediate(victimObject.get());
    heldDuringWalk = !victimMemory.expired();
  };
  log.clear();
  player.Step();
  EXPECT_TRUE(heldDuringWalk);
  EXPECT_TRUE(victimMemory.expired()) << "freed once the walk that held it ended";
  EXPECT_EQ(enginetest::Only(log, {"V."}), (Log{"V.OnDisable", "V.OnDestroy"}));
  EXPECT_EQ(enginetest::Only(log, {"K."}), (Log{"K.Update", "K.LateUpdate"}));
}

TEST(FrameWalk, ABehaviourDestroyedBetweenFramesIsFreedAtOnce) {
  Log log;
  Player player;
  auto go = GameObject::New("a");
  auto component = go->AddComponent<Recorder>(&log, "A");
  auto whole = GameObject::New("b")->AddComponent<Recorder>(&log, "B");
  std::weak_ptr<Behaviour> componentMemory = component.lock(), wholeMemory = whole.lock();
  player.Step();
  Object::DestroyImmediate(component.get());
  EXPECT_TRUE(componentMemory.expired());
  Object::DestroyImmediate(whole->gameObject().get());
  EXPECT_TRUE(wholeMemory.expired());
  log.clear();
  player.Step();
  EXPECT_TRUE(log.empty());
}

TEST(FrameWalk, AfterMostBehavioursAreDestroyedTheRestKeepTheirOrder) {
  Log log;
  Player player;
  std::vector<Ref<GameObject>> objects;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(GameObject::New("o" + std::to_string(i)));
    objects.back()->AddComponent<Recorder>(&log, std::to_string(i));
  }
  player.Step();
  for (int i = 0; i < 40; ++i)
    if (i % 5 != 0) Object::DestroyImmediate(objects[static_cast<size_t>(i)].get());
  for (int round = 0; round < 2; ++round) {  // the first walk compacts the list
    log.clear();
    player.Step();
    EXPECT_EQ(enginetest::Only(log, {".Update"}),
              (Log{"0.Update", "5.Update", "10.Update", "15.Update", "20.Update", "25.Update", "30.Update",
                   "35.Update"}));
  }
  // One added after the compaction joins the end.
  objects.push_back(GameObject::New("late"));
  objects.back()->AddComponent<Recorder>(&log, "late");
  player.Step();
  log.clear();
  player.Step();
  EXPECT_EQ(enginetest::Only(log, {".Update"}).back(), "late.Update");
  EXPECT_EQ(enginetest::Only(log, {".Update"}).size(), 9u);
}
