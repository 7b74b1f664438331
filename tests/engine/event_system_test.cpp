/*
 * Sends pointer events to game objects through EventSystem and compares the order of the handler
 * calls with an expected log. Clicky and Dragger implement the handler interfaces and append a
 * line for each call they get. Scene holds the player, that log and one event-data object, which
 * Click and Drag also write to, so the tests check its fields after the gesture. Where a test
 * makes a second attempt, it clears the log first, so that leftovers of the first can't hide a
 * stray call.
 */
#include "engine/Behaviour.h"
#include "engine/EventSystem.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Player.h"

using engine::EventSystem;
using engine::GameObject;
using engine::PointerEventData;
using engine::PointerEventType;
using engine::Ref;

namespace {

using Log = std::vector<std::string>;

// Handles clicks, presses and drops, writing "tag.Event" lines; `fail` throws from OnPointerClick.
class Clicky : public engine::Behaviour,
               public engine::IPointerClickHandler,
               public engine::IPointerDownHandler,
               public engine::IPointerUpHandler,
               public engine::IDropHandler {
 public:
  // The log is borrowed, not owned, and has to outlive the component's last event.
  Clicky(Log* log, std::string tag, bool fail = false) : log_(log), tag_(std::move(tag)), fail_(fail) {}
  void OnPointerClick(PointerEventData& e) override {
    // Logged before the throw, so a failing handler still leaves its line and the test can see
    // that it ran.
    Note("Click", e);
    if (fail_) throw std::runtime_error("click handler failed");
  }
  void OnPointerDown(PointerEventData& e) override { Note("Down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("Up", e); }
  void OnDrop(PointerEventData& e) override { Note("Drop", e); }

 private:
  void Note(const char* what, PointerEventData& e) {
    // The pressed object's name is added only while pointerPress is set, which shows when Click
    // sets it: "button.Down" has no name yet, "button.Up@Button" has one.
    log_->push_back(tag_ + "." + what + (e.pointerPress ? "@" + e.pointerPress->name() : ""));
  }
  Log* log_;
  std::string tag_;
  bool fail_;
};

class Dragger : public engine::Behaviour,
                public engine::IInitializePotentialDragHandler,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
 public:
  explicit Dragger(Log* log) : log_(log) {}
  void OnInitializePotentialDrag(PointerEventData&) override { log_->push_back("Init"); }
  // The flag's state goes into the text, so the log shows that `dragging` turns true after
  // OnBeginDrag and before OnDrag.
  void OnBeginDrag(PointerEventData& e) override { log_->push_back(e.dragging ? "Begin(dragging)" : "Begin"); }
  void OnDrag(PointerEventData& e) override { log_->push_back(e.dragging ? "Drag(dragging)" : "Drag"); }
  void OnEndDrag(PointerEventData&) override { log_->push_back("End"); }

 private:
  Log* log_;
};

// Keeps the text of logged exceptions and drops ordinary messages, so `seen` holds handler
// failures alone.
class Exceptions : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception& e, const engine::Object*) override { seen.emplace_back(e.what()); }
  std::vector<std::string> seen;
};

struct Scene {
  engine::Player player;
  Log log;
  std::shared_ptr<PointerEventData> data = std::make_shared<PointerEventData>();
};

TEST(EventSystem, DeliversToEveryEnabledHandlerOfTheTargetOnly) {
  Scene s;
  auto go = GameObject::New("Button");
  go->AddComponent<Clicky>(&s.log, "a");
  auto off = go->AddComponent<Clicky>(&s.log, "off");
  go->AddComponent<Clicky>(&s.log, "b");
  off->SetEnabled(false);
  auto child = GameObject::New("Child");
  child->transform()->SetParent(go->transform());
  child->AddComponent<Clicky>(&s.log, "child");
  // The child has a click handler too, but Execute doesn't go down the hierarchy; on the target
  // itself the disabled component is passed over and the others run in the order they were added.
  EXPECT_TRUE(EventSystem::Execute(go.get(), PointerEventType::PointerClick, s.data));
  EXPECT_EQ(s.log, (Log{"a.Click", "b.Click"}));
  // No handler of that event, an inactive object, a destroyed one: nothing, and false.
  s.log.clear();
  // Clicky doesn't implement IBeginDragHandler, so the object has no receiver for this event even
  // though it takes clicks.
  EXPECT_FALSE(EventSystem::Execute(go.get(), PointerEventType::BeginDrag, s.data));
  child->SetActive(false);
  EXPECT_FALSE(EventSystem::Execute(child.get(), PointerEventType::PointerClick, s.data));
  // A null target and null event data are both answered with false, not with an exception.
  EXPECT_FALSE(EventSystem::Execute(nullptr, PointerEventType::PointerClick, s.data));
  EXPECT_FALSE(EventSystem::Execute(go.get(), PointerEventType::PointerClick, nullptr));
  EXPECT_TRUE(s.log.empty());
}

TEST(EventSystem, AFailingHandlerIsLoggedAndTheNextStillRuns) {
  Scene s;
  auto exceptions = std::make_shared<Exceptions>();
  engine::Debug::SetLogHandler(exceptions);
  auto go = GameObject::New("Button");
  go->AddComponent<Clicky>(&s.log, "bad", true);
  go->AddComponent<Clicky>(&s.log, "good");
  // The result says that a handler was called, not that it succeeded: it is true although the
  // first one threw.
  EXPECT_TRUE(EventSystem::Execute(go.get(), PointerEventType::PointerClick, s.data));
  // The handler is set on Debug, not on this player, so the test takes its own out again.
  engine::Debug::SetLogHandler(nullptr);
  EXPECT_EQ(s.log, (Log{"bad.Click", "good.Click"}));
  EXPECT_EQ(exceptions->seen, (std::vector<std::string>{"click handler failed"}));
}

TEST(EventSystem, ClickPressesTheNearestHandlerUpTheHierarchy) {
  Scene s;
  auto button = GameObject::New("Button");
  button->AddComponent<Clicky>(&s.log, "button");
  auto icon = GameObject::New("Icon");  // no handler of its own
  icon->transform()->SetParent(button->transform());
  // The icon can't take the press, so the search climbs to its parent, and all three events go to
  // the button.
  EventSystem::Click(icon.get(), s.data);
  EXPECT_EQ(s.log, (Log{"button.Down", "button.Up@Button", "button.Click@Button"}));
  EXPECT_EQ(s.data->clickCount, 1);
  EXPECT_FALSE(s.data->pointerPress);  // released
  EXPECT_EQ(EventSystem::GetEventHandler(icon.get(), PointerEventType::PointerClick).get(), button.get());
  // Nothing on the icon or above it handles drags, so the search ends with an empty reference.
  EXPECT_FALSE(EventSystem::GetEventHandler(icon.get(), PointerEventType::Drag));
}

TEST(EventSystem, AClickThatDestroysItsHandlerStopsSafely) {
  Scene s;
  auto go = GameObject::New("Button");
  go->AddComponent<Clicky>(&s.log, "button");
  struct Killer : engine::Behaviour, engine::IPointerUpHandler {
    void OnPointerUp(PointerEventData&) override { engine::Object::DestroyImmediate(gameObject().get()); }
  };
  // Added after the Clicky, so on pointer up the Clicky logs its line first and then the whole
  // object is destroyed; the click that would follow has no target left.
  go->AddComponent<Killer>();
  EventSystem::Click(go.get(), s.data);
  EXPECT_EQ(s.log, (Log{"button.Down", "button.Up@Button"}));
  EXPECT_FALSE(go);
}

TEST(EventSystem, DragRunsTheDragEventsAroundTheDrop) {
  Scene s;
  auto card = GameObject::New("Card");
  card->AddComponent<Dragger>(&s.log);
  auto slot = GameObject::New("Slot");
  slot->AddComponent<Clicky>(&s.log, "slot");
  s.data->position = {1, 2};
  // The data's old position becomes the press position, and delta is the way from there to the end
  // point: (4, 6) - (1, 2) = (3, 4).
  EventSystem::Drag(card.get(), slot.get(), {4, 6}, s.data);
  EXPECT_EQ(s.log, (Log{"Init", "Begin", "Drag(dragging)", "slot.Drop", "End"}));
  EXPECT_EQ(s.data->pressPosition, (engine::Vector2{1, 2}));
  EXPECT_EQ(s.data->delta, (engine::Vector2{3, 4}));
  EXPECT_FALSE(s.data->dragging);
  // Nothing to drag: no events at all, not even the drop.
  s.log.clear();
  // The slot carries only a Clicky, which has none of the drag interfaces, so it can't be the
  // source of a drag.
  EventSystem::Drag(slot.get(), card.get(), {0, 0}, s.data);
  EXPECT_TRUE(s.log.empty());
}

TEST(EventSystem, EventNamesRoundTripAndUnknownOnesAreErrors) {
  // The loop relies on the enum running from 0 to Drop without gaps; a value placed after Drop is
  // not reached by it.
  for (int i = 0; i <= static_cast<int>(PointerEventType::Drop); ++i) {
    auto type = static_cast<PointerEventType>(i);
    EXPECT_EQ(EventSystem::TypeFromName(EventSystem::NameOf(type)), type);
  }
  EXPECT_THROW(EventSystem::TypeFromName("PointerTap"), engine::UnknownEventError);
  EXPECT_THROW(EventSystem::TypeFromName(""), std::invalid_argument);
}

}  // namespace
