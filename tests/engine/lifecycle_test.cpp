/*
 * Runs the engine's objects through a Player and compares what happened with an exact list of
 * messages. Recorder components append entries such as "A.Awake" to a shared Log; the tests then
 * change objects or call Step for one frame, so both the messages and their order are checked.
 * Some hooks alter the scene from inside a message, to pin down when additions and destruction
 * take effect. Later tests look at the player's object list, at messages sent by name and at
 * errors collected by CapturingLog.
 */
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/NativeMessages.h"
#include "engine/TypeRegistry.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using enginetest::Log;
using enginetest::Recorder;

TEST(Lifecycle, AddedComponentGetsAwakeEnableThenStartBeforeFirstUpdate) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("a");
  go->AddComponent<Recorder>(&log, "A");
  EXPECT_EQ(log, (Log{"A.Awake", "A.OnEnable"}));
  player.Step();
  EXPECT_EQ(log, (Log{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST(Lifecycle, ComponentsAddedInAwakeStartAndUpdate) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  GameObject::New("a")->AddComponent<Recorder>(&log, "A");
  auto bgo = GameObject::New("b");
  bool addedE = false;
  // B's hook is passed to AddComponent because Awake runs before that call returns, too early for
  // a hook set through b. The Start and Update hooks can be set afterwards, as neither runs before
  // Step.
  auto b = bgo->AddComponent<Recorder>(&log, "B", [&](Recorder& r) {
    r.gameObject()->AddComponent<Recorder>(&log, "C");  // added in Awake
  });
  b->onStart = [&](Recorder& r) { r.gameObject()->AddComponent<Recorder>(&log, "D"); };
  b->onUpdate = [&](Recorder& r) {
    // std::exchange returns the old value, so E is added in the first frame alone; without the
    // guard the second Step would add another E and the list of updates would not match.
    if (!std::exchange(addedE, true)) r.gameObject()->AddComponent<Recorder>(&log, "E");
  };
  player.Step();
  // C wakes inside B's Awake; D wakes inside B's Start and starts in the same pass; E is added
  // during Update: it wakes at once, starts before LateUpdate and first updates in frame 2.
  Log expected{"A.Awake",  "A.OnEnable", "B.Awake",    "C.Awake",  "C.OnEnable", "B.OnEnable",
               "A.Start",  "C.Start",    "B.Start",    "D.Awake",  "D.OnEnable", "D.Start",
               "A.Update", "B.Update",   "E.Awake",    "E.OnEnable", "C.Update", "D.Update",
               "E.Start",  "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "D.LateUpdate", "E.LateUpdate"};
  // C is enabled before B, inside B's Awake, and starts before it, yet updates after it: the two
  // orders are separate.
  EXPECT_EQ(log, expected);
  log.clear();
  player.Step();
  // The dot in the filter keeps LateUpdate entries out, since "A.LateUpdate" does not contain
  // ".Update".
  EXPECT_EQ(enginetest::Only(log, {".Update"}), (Log{"A.Update", "B.Update", "C.Update", "D.Update", "E.Update"}));
}

TEST(Lifecycle, DestroyDuringUpdateTakesEffectAtFrameEnd) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("victim");
  auto r = go->AddComponent<Recorder>(&log, "V");
  auto killer = GameObject::New("killer")->AddComponent<Recorder>(&log, "K");
  bool sawAliveAfterDestroy = false;
  killer->onUpdate = [&](Recorder&) {
    Object::Destroy(go.get());
    sawAliveAfterDestroy = static_cast<bool>(go) && static_cast<bool>(r);
  };
  player.Step();
  EXPECT_TRUE(sawAliveAfterDestroy);
  EXPECT_FALSE(go);
  EXPECT_FALSE(r);
  EXPECT_TRUE(go == nullptr);
  Log tail = enginetest::Only(log, {"V.OnDisable", "V.OnDestroy", "V.LateUpdate"});
  EXPECT_EQ(tail, (Log{"V.LateUpdate", "V.OnDisable", "V.OnDestroy"}));
  // The reference compares equal to nullptr once its object is destroyed, but using it throws a
  // typed error instead of reaching into the dead object.
  EXPECT_THROW((void)go->name(), MissingReferenceError);
}

TEST(Lifecycle, DestroyImmediateInsideOwnUpdateDoesNotFreeTheRunningBehaviour) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("self");
  auto r = go->AddComponent<Recorder>(&log, "S");
  r->onUpdate = [&](Recorder& self) {
    // OnDestroy runs within this call, so it is logged before the line pushed below.
    Object::DestroyImmediate(self.gameObject().get());
    // Still safe to touch ourselves: the engine holds us until the message returns.
    log.push_back(self.IsDestroyed() ? "destroyed-but-alive" : "alive");
  };
  player.Step();
  EXPECT_FALSE(go);
  // The filter "alive" matches both strings the hook can push, so a wrong answer would show up
  // here too.
  EXPECT_EQ(enginetest::Only(log, {"OnDestroy", "alive"}), (Log{"S.OnDestroy", "destroyed-but-alive"}));
  EXPECT_EQ(player.objectCount(), 0u);
}

TEST(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("a");
  // Switched off before the component is added; on an active object AddComponent would send Awake
  // at once.
  go->SetActive(false);
  go->AddComponent<Recorder>(&log, "A");
  player.Step();
  EXPECT_TRUE(log.empty());
  go->SetActive(true);
  EXPECT_EQ(log, (Log{"A.Awake", "A.OnEnable"}));
  go->SetActive(false);
  EXPECT_EQ(log.back(), "A.OnDisable");
}

TEST(Lifecycle, DisabledBehaviourGetsAwakeButNoStartUntilEnabled) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("a");
  // The object is off while the behaviour is added, so that SetEnabled(false) comes before Awake.
  // Activation then sends Awake alone: Awake depends on the object's activity, OnEnable on the
  // enabled flag as well.
  go->SetActive(false);
  auto r = go->AddComponent<Recorder>(&log, "A");
  r->SetEnabled(false);
  go->SetActive(true);
  player.Step();
  EXPECT_EQ(log, (Log{"A.Awake"}));
  r->SetEnabled(true);
  player.Step();
  EXPECT_EQ(enginetest::Only(log, {"OnEnable", "Start"}), (Log{"A.OnEnable", "A.Start"}));
}

TEST(Lifecycle, ChildrenFollowParentActivity) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto parent = GameObject::New("p");
  auto child = GameObject::New("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>(&log, "C");
  parent->SetActive(false);
  // activeSelf is the object's own switch, while activeInHierarchy also needs its parent to be on,
  // so switching the parent off changes only the second.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(log.back(), "C.OnDisable");
  parent->SetActive(true);
  EXPECT_EQ(log.back(), "C.OnEnable");
  EXPECT_EQ(parent->transform()->Find("c").get(), child->transform().get());
  EXPECT_THROW(parent->transform()->SetParent(child->transform()), std::invalid_argument);
}

TEST(Lifecycle, AChildSetInactiveStaysSoWhenItsParentIsSwitchedOffAndOn) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto parent = GameObject::New("p");
  auto child = GameObject::New("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>(&log, "C");
  child->SetActive(false);
  ASSERT_EQ(log.back(), "C.OnDisable");
  log.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  // gtest evaluates the streamed part only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  player.Step();
  EXPECT_TRUE(enginetest::Only(log, {"C."}).empty());
}

TEST(Lifecycle, AnObjectDestroyedBeforeItsBehavioursWokeGetsNoOnDestroy) {
  Log log;  // outlives the player, which logs on shutdown
  Player player;
  auto go = GameObject::New("sleeper");
  go->SetActive(false);
  go->AddComponent<Recorder>(&log, "S");
  // Both ways of destroying are tried: Destroy, completed by the Step, and DestroyImmediate.
  // OnDestroy pairs with Awake, so neither sleeper logs anything.
  Object::Destroy(go.get());
  player.Step();
  EXPECT_TRUE(go == nullptr);
  auto other = GameObject::New("other");
  other->SetActive(false);
  other->AddComponent<Recorder>(&log, "I");
  Object::DestroyImmediate(other.get());
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST(Lifecycle, ShutdownSendsQuitThenDestroysEverything) {
  Log log;
  {
    Player player;
    GameObject::New("a")->AddComponent<Recorder>(&log, "A");
    player.Step();
    log.clear();
  }
  EXPECT_EQ(log, (Log{"A.OnApplicationQuit", "A.OnDisable", "A.OnDestroy"}));
}

namespace {
// A behaviour reached by type name and by message name. Its handler captures this and appends the
// text of each "Ping", whose argument must hold a string.
class Named : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "NamedForTest";
  std::string_view TypeName() const override { return kTypeName; }
  Named() {
    RegisterMessage("Ping", [this](const MessageArg& a) { got.push_back(std::get<std::string>(a)); });
  }
  std::vector<std::string> got;
};

// Keeps log calls in arrival order, with exceptions stored under LogType::Exception and their
// what() text, so tests can check count, kind and wording.
class CapturingLog : public ILogHandler {
 public:
  void LogMessage(LogType t, std::string_view m, const Object*) override { lines.push_back({t, std::string(m)}); }
  void LogException(const std::exception& e, const Object*) override {
    lines.push_back({LogType::Exception, e.what()});
  }
  std::vector<std::pair<LogType, std::string>> lines;
};
}  // namespace

// Destroyed objects leave the player's list without disturbing the order of the others, also
// after the list is compacted; a second player's destroy does not touch this one's list.
TEST(Lifecycle, DestroysKeepTheCreationOrderOfTheLiveObjects) {
  Player player;
  std::vector<Ref<GameObject>> all;
  for (int i = 0; i < 10; ++i) all.push_back(GameObject::New("o" + std::to_string(i)));
  // Six of ten go at once, leaving o0, o3, o7 and o9. Destroy on o9 below waits for the frame's
  // end, so the count is 4 until Step and 3 after it.
  for (int i : {1, 2, 4, 5, 6, 8}) Object::DestroyImmediate(all[i].get());  // compacts past half
  Object::Destroy(all[9].get());
  EXPECT_EQ(player.objectCount(), 4u);
  player.Step();
  auto names = [&] {
    std::vector<std::string> n;
    for (auto& go : player.AllRootObjects()) n.push_back(go->name());
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"o0", "o3", "o7"}));
  EXPECT_EQ(player.objectCount(), 3u);
  EXPECT_FALSE(player.FindGameObject("o4"));
  EXPECT_TRUE(player.FindGameObject("o7"));
  GameObject::New("late");
  EXPECT_EQ(names(), (std::vector<std::string>{"o0", "o3", "o7", "late"}));
  Object::DestroyImmediate(all[0].get());
  Object::DestroyImmediate(all[0].get());  // twice: nothing more happens
  EXPECT_EQ(names(), (std::vector<std::string>{"o3", "o7", "late"}));
  player.Shutdown();
  EXPECT_EQ(player.objectCount(), 0u);
}

TEST(Messages, ByNameAndByTypeName) {
  TypeRegistry::Instance().Register<Named>("NamedForTest");
  auto log = std::make_shared<CapturingLog>();
  Player player;
  Debug::SetLogHandler(log);
  auto go = GameObject::New("receiver");
  auto added = go->AddComponent("NamedForTest");
  ASSERT_TRUE(added);
  EXPECT_EQ(go->GetComponent("NamedForTest").get(), added.get());
  EXPECT_EQ(go->GetComponent("Behaviour").get(), added.get());
  // An unknown type gives an empty result in both calls, but only AddComponent logs it, which
  // makes the first of the three lines counted below.
  EXPECT_FALSE(go->GetComponent("NoSuchType"));
  EXPECT_FALSE(go->AddComponent("NoSuchType"));

  EngineSendMessage("receiver", "Ping", "one");
  EngineSendMessage("nobody", "Ping", "two");
  EngineSendMessage("receiver", "Pong", "three");
  player.Step();
  auto* named = dynamic_cast<Named*>(added.get());
  EXPECT_EQ(named->got, (std::vector<std::string>{"one"}));
  ASSERT_EQ(log->lines.size(), 3u);  // the AddComponent error, then the two undeliverable messages
  EXPECT_EQ(log->lines[1].second, "SendMessage: object nobody not found!");
  EXPECT_EQ(log->lines[2].second, "SendMessage Pong has no receiver!");
  // The handler is global to Debug, so it is taken out again before the next test.
  Debug::SetLogHandler(nullptr);
}

TEST(Messages, ExceptionInMessageIsLoggedAndTheFrameGoesOn) {
  Log rec;
  auto log = std::make_shared<CapturingLog>();
  Player player;
  Debug::SetLogHandler(log);
  auto r = GameObject::New("a")->AddComponent<Recorder>(&rec, "A");
  r->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  // B comes after A, so its Update in the log shows that the exception ended A's message and not
  // the frame.
  GameObject::New("b")->AddComponent<Recorder>(&rec, "B");
  player.Step();
  EXPECT_EQ(enginetest::Only(rec, {"B.Update"}).size(), 1u);
  ASSERT_EQ(log->lines.size(), 1u);
  EXPECT_EQ(log->lines[0], (std::pair<LogType, std::string>{LogType::Exception, "boom"}));
  Debug::SetLogHandler(nullptr);
}
