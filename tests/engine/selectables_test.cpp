// The UI's controls driven the way a finger drives them: pointer gestures through the input
// state, raycast to the topmost graphic, and the events the controls raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/TrailRenderer.h"
#include "engine/UnityEvent.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiRaycast.h"
#include "tests/support/CaptureLog.h"
#include "tests/engine/UiScene.h"

using namespace engine;
using reelhost::test::UiScene;

namespace {

// A drag handler that writes what it gets (as a scroll view would take a drag).
class DragLog : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  std::vector<std::string> log;
  void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(PointerEventData& e) override { log.push_back("drag " + std::to_string(static_cast<int>(e.delta.x))); }
  void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

struct ButtonScene : UiScene {
  ButtonScene() {
    panel = NewImage("Panel", root(), 0, 0, 800, 600)->gameObject()->AddComponent<DragLog>();
    image = NewImage("Button", panel->transform(), 100, 100, 200, 80);
    button = image->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  Ref<DragLog> panel;
  Ref<Image> image;
  Ref<Button> button;
  int clicks = 0;
};

TEST(PointerInput, ATapOnAButtonClicksItOnce) {
  ButtonScene s;
  s.Press(150, 130);
  EXPECT_EQ(s.clicks, 0) << "the click comes with the release";
  s.Release();
  EXPECT_EQ(s.clicks, 1);
  s.Tap(20, 20);  // beside it
  EXPECT_EQ(s.clicks, 1);
  EXPECT_TRUE(s.panel->log.empty());
}

TEST(PointerInput, AMoveWithinTheDragThresholdStillClicks) {
  ButtonScene s;
  s.Press(150, 130);
  s.MoveTo(156, 136);  // 8.5 px, under the 10 px threshold
  s.Release();
  EXPECT_EQ(s.clicks, 1);
  EXPECT_TRUE(s.panel->log.empty());
}

TEST(PointerInput, ADragPastTheThresholdGoesToTheDragHandlerAndCancelsTheClick) {
  ButtonScene s;
  s.Press(150, 130);
  s.MoveTo(162, 130);
  s.MoveTo(170, 130);
  s.Release();
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(s.panel->log, (std::vector<std::string>{"begin", "drag 12", "drag 8", "end"}));
  EXPECT_EQ(s.button->currentSelectionState(), Selectable::SelectionState::Highlighted)
      << "the drag ended the press";
}

TEST(PointerInput, AReleaseOffTheButtonDoesNotClick) {
  ButtonScene s;
  s.panel->SetEnabled(false);  // no drag handler: the press stays the button's
  s.Press(150, 130);
  s.MoveTo(500, 500);
  s.Release();
  EXPECT_EQ(s.clicks, 0);
}

TEST(PointerInput, PressedAndDisabledColoursShowOnTheTargetGraphic) {
  ButtonScene s;
  s.button->colors.pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
  s.button->colors.disabledColor = Color{0.2f, 0.2f, 0.2f, 0.5f};
  s.Press(150, 130);
  EXPECT_EQ(s.image->stateTint(), (Color{0.5f, 0.5f, 0.5f, 1}));
  s.Release();
  EXPECT_EQ(s.image->stateTint(), s.button->colors.highlightedColor);
  s.button->SetInteractable(false);
  EXPECT_EQ(s.image->stateTint(), (Color{0.2f, 0.2f, 0.2f, 0.5f}));
  s.Tap(150, 130);
  EXPECT_EQ(s.clicks, 1) << "a button that is not interactable does not click";
  s.MoveTo(600, 500);
  s.button->SetInteractable(true);
  EXPECT_EQ(s.image->stateTint(), Color::White());
  EXPECT_EQ(s.image->color, Color::White()) << "the graphic's own colour is never written";
}

// The state tint lies over the target graphic's own colour when it is drawn; the colour itself is
// the graphic's. An idle button over a red image draws red, a pressed one red times its tint.
TEST(PointerInput, AStateTintMultipliesTheGraphicsColourWhenDrawn) {
  ButtonScene s;
  const Color red{1, 0, 0, 1};
  s.image->color = red;
  auto idleImage = s.NewImage("Idle", s.panel->transform(), 400, 100, 200, 80);
  idleImage->color = red;
  auto idle = idleImage->gameObject()->AddComponent<Button>();
  s.player.Step();
  s.Press(150, 130);
  EXPECT_EQ(s.button->currentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_EQ(s.image->color, red) << "the graphic keeps its colour";
  EXPECT_EQ(s.image->stateTint(), s.button->colors.pressedColor);
  EXPECT_EQ(idleImage->color, red);
  EXPECT_EQ(idleImage->stateTint(), Color::White()) << "the normal tint is white";
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  auto at = [&](int x, int y) { return shot->GetPixel(x, shot->height() - 1 - y); };  // y from the bottom
  EXPECT_EQ(at(500, 140), (Color32{255, 0, 0, 255})) << "idle: the image's own colour";
  EXPECT_EQ(at(150, 140), (Color32{200, 0, 0, 255})) << "pressed: red times the pressed tint";
  EXPECT_EQ(at(50, 50), (Color32{255, 255, 255, 255})) << "the panel under both";
  s.Release();
  s.MoveTo(700, 500);
  shot = ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(at(150, 140), (Color32{255, 0, 0, 255})) << "released and left: red again";
  EXPECT_EQ(s.image->stateTint(), Color::White());
}

TEST(PointerInput, AToggleFlipsOnEachTapAndTellsItsListeners) {
  UiScene s;
  auto toggle = s.NewImage("Toggle", s.root(), 10, 10, 50, 50)->gameObject()->AddComponent<Toggle>();
  auto check = s.NewImage("Check", toggle->transform(), 5, 5, 40, 40);
  toggle->graphic = check;
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> seen;
  toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  s.Tap(30, 30);  // on the check mark's area, which is off and so not hit: the toggle's own image
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->enabled());
  s.Tap(30, 30);  // on the check mark, whose parent is the toggle
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Raycast, TheHigherCanvasWinsThenTheLaterInDrawOrder) {
  UiScene s;
  auto top = s.NewCanvas("Top", 5);
  auto low = s.NewImage("Low", s.root(), 0, 0, 100, 100);
  auto lowLater = s.NewImage("LowLater", s.root(), 50, 50, 100, 100);
  auto high = s.NewImage("High", top->transform(), 0, 0, 100, 100);
  auto offTarget = s.NewImage("NotATarget", top->transform(), 0, 0, 100, 100);
  offTarget->raycastTarget = false;
  auto hidden = s.NewImage("Inactive", top->transform(), 0, 0, 100, 100);
  hidden->gameObject()->SetActive(false);
  s.player.Step();
  auto names = [](const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.gameObject->name());
    return out;
  };
  EXPECT_EQ(names(RaycastAll({60, 60})), (std::vector<std::string>{"High", "LowLater", "Low"}));
  EXPECT_EQ(names(RaycastAll({120, 120})), (std::vector<std::string>{"LowLater"}));
  top->sortingOrder = -1;
  EXPECT_EQ(names(RaycastAll({60, 60})), (std::vector<std::string>{"LowLater", "Low", "High"}));
  top->SetEnabled(false);
  EXPECT_EQ(names(RaycastAll({60, 60})), (std::vector<std::string>{"LowLater", "Low"}));
  EXPECT_TRUE(RaycastAll({-1, 60}).empty());
}

TEST(Raycast, ARotatedRectIsHitByItsTurnedCorners) {
  UiScene s;
  auto rt = s.NewRect("Diamond", s.root(), 0, 0, 100, 100);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition({200, 200});
  rt->SetLocalEulerAngles({0, 0, 45});
  rt->gameObject()->AddComponent<Image>();
  EXPECT_EQ(RaycastAll({200, 265}).size(), 1u);  // inside the turned corner above
  EXPECT_TRUE(RaycastAll({245, 245}).empty());   // the unturned corner, now outside
}

struct GroupScene : UiScene {
  GroupScene() {
    group = GameObject::New("Group")->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      auto t = NewImage("T" + std::to_string(i), root(), 100.0f * i, 0, 80, 80)->gameObject()->AddComponent<Toggle>();
      t->SetGroup(group);
      t->onValueChanged.AddListener([this, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
      toggles.push_back(t);
    }
    player.Step();
  }
  std::vector<bool> States() const {
    std::vector<bool> out;
    for (const auto& t : toggles) out.push_back(t->isOn());
    return out;
  }
  Ref<ToggleGroup> group;
  std::vector<Ref<Toggle>> toggles;
  std::vector<std::string> events;
};

TEST(ToggleGroup, StartsWithTheFirstOnAndSwitchesToTheTappedOne) {
  GroupScene s;
  EXPECT_EQ(s.States(), (std::vector<bool>{true, false, false}));
  s.events.clear();
  s.Tap(150, 40);
  EXPECT_EQ(s.States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(s.events, (std::vector<std::string>{"0-", "1+"}));
  EXPECT_TRUE(s.group->AnyTogglesOn());
  ASSERT_EQ(s.group->ActiveToggles().size(), 1u);
  EXPECT_EQ(s.group->ActiveToggles()[0], s.toggles[1]);
}

TEST(ToggleGroup, TheOneOnStaysOnUnlessSwitchingOffIsAllowed) {
  GroupScene s;
  s.Tap(40, 40);
  EXPECT_EQ(s.States(), (std::vector<bool>{true, false, false}));
  s.group->allowSwitchOff = true;
  s.Tap(40, 40);
  EXPECT_EQ(s.States(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(s.group->AnyTogglesOn());
}

TEST(ToggleGroup, SetAllTogglesOffAndTheQuietForms) {
  GroupScene s;
  s.events.clear();
  s.toggles[2]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(s.States(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(s.events.empty()) << "without notify, the group's others are turned off quietly too";
  s.group->SetAllTogglesOff();
  EXPECT_EQ(s.States(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(s.events, (std::vector<std::string>{"2-"}));
  EXPECT_FALSE(s.group->allowSwitchOff);
}

TEST(ToggleGroup, ADisabledToggleLeavesTheGroupAndAStrangerIsRefused) {
  GroupScene s;
  s.toggles[0]->SetEnabled(false);
  EXPECT_EQ(s.group->toggleCount(), 2u);
  auto stranger = GameObject::New("Stranger")->AddComponent<Toggle>();
  EXPECT_THROW(s.group->NotifyToggleOn(*stranger.get()), ToggleNotInGroupError);
  s.toggles[1]->SetIsOn(true);
  EXPECT_TRUE(s.toggles[0]->isOn()) << "a toggle outside the group is left alone";
}

struct BarScene : UiScene {
  BarScene() {
    auto bar = NewImage("Bar", root(), 100, 100, 220, 20);
    area = NewRect("Sliding Area", bar->transform(), 10, 0, 200, 20);
    handle = NewImage("Handle", area, 0, 0, 0, 0)->rectTransform();
    handle->SetSizeDelta({0, 0});
    scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
    scrollbar->handleRect = handle;
    scrollbar->SetSize(0.25f);
    scrollbar->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    player.Step();
  }
  Ref<RectTransform> area, handle;
  Ref<Scrollbar> scrollbar;
  std::vector<float> values;
};

TEST(Scrollbar, DraggingTheHandleSetsTheValueFromThePointer) {
  BarScene s;
  // The handle spans 0..50 of the 200 px area (x 110..160 on screen); grabbed 5 px right of its centre.
  s.Press(140, 110);
  s.MoveTo(142, 110);  // no threshold for the bar: the first pixel moves it
  EXPECT_NEAR(s.scrollbar->value(), 2.0f / 150, 1e-6);
  s.MoveTo(215, 110);  // the handle's left edge at 75 of the 150 px it can travel
  EXPECT_NEAR(s.scrollbar->value(), 0.5f, 1e-6);
  s.MoveTo(400, 110);
  EXPECT_EQ(s.scrollbar->value(), 1.0f);
  s.Release();
  EXPECT_EQ(s.values.size(), 3u);
  EXPECT_EQ(s.handle->anchorMin().x, 0.75f);
  EXPECT_EQ(s.handle->anchorMax().x, 1.0f);
}

TEST(Scrollbar, StepsReversedDirectionsAndTheQuietSetter) {
  BarScene s;
  s.scrollbar->SetNumberOfSteps(5);
  s.scrollbar->SetValue(0.3f);
  EXPECT_EQ(s.scrollbar->value(), 0.25f);
  s.scrollbar->SetValue(0.2f);  // the same step: no event
  EXPECT_EQ(s.values, (std::vector<float>{0.25f}));
  s.scrollbar->SetValueWithoutNotify(1.0f);
  EXPECT_EQ(s.values.size(), 1u);
  s.scrollbar->SetDirection(Scrollbar::Direction::RightToLeft);
  EXPECT_EQ(s.handle->anchorMin().x, 0.0f);
  EXPECT_EQ(s.handle->anchorMax().x, 0.25f);
  s.scrollbar->SetNumberOfSteps(0);
  s.scrollbar->SetDirection(Scrollbar::Direction::LeftToRight);
  s.scrollbar->SetValueWithoutNotify(0);
  // Reversed, the handle starts at the right end (x 260..310 on screen) and dragging left raises the value.
  s.scrollbar->SetDirection(Scrollbar::Direction::RightToLeft);
  s.Press(285, 110);
  s.MoveTo(235, 110);
  s.Release();
  EXPECT_NEAR(s.scrollbar->value(), 1.0f / 3, 1e-6);
  s.scrollbar->SetValue(-3);
  EXPECT_EQ(s.scrollbar->value(), 0.0f);
}

TEST(UnityEvent, ListenersRunInOrderAFailureStopsNoneAndKeysFindThemAgain) {
  reelhost::test::CaptureScope capture;
  UnityEvent<int> ev;
  std::vector<std::string> log;
  ev.AddListener([&](int v) { log.push_back("a" + std::to_string(v)); }, std::string("a"));
  ev.AddListener([](int) { throw std::runtime_error("listener failed"); });
  const int c = ev.AddListener([&](int v) {
    log.push_back("c" + std::to_string(v));
    ev.AddListener([&](int) { log.push_back("late"); });  // runs from the next Invoke
  });
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
  EXPECT_EQ(capture.log->Exceptions(), (std::vector<std::string>{"listener failed"}));
  ev.RemoveListener(c);
  auto isA = [](const std::any& k) {
    auto* key = std::any_cast<std::string>(&k);
    return key && *key == "a";
  };
  EXPECT_EQ(ev.RemoveListenerByKey(isA), 1u);
  log.clear();
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
  ev.RemoveAllListeners();
  EXPECT_EQ(ev.listenerCount(), 0u);
}

TEST(InputAxes, MouseAxesFollowThePointerAndSetAxesWin) {
  Player player;
  Input::SetMousePosition({100, 100, 0});
  player.Step();
  Input::SetMousePosition({130, 90, 0});
  player.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  player.Step();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "no movement since the last frame";
  Input::SetMousePosition({500, 500, 0});
  Input::Press(KeyCode::Mouse0);
  player.Step();
  EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f) << "a press starts where it lands";
  Input::SetAxis("Horizontal", -1);
  Input::SetAxis("Mouse X", 0.5f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.5f);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST(TrailRenderer, PointsFollowTheMovementAgeOutAndClear) {
  Player player;
  auto go = GameObject::New("Comet");
  auto trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.1f;
  for (int i = 0; i < 3; ++i) {
    go->transform()->SetPosition({static_cast<float>(i), 0, 0});
    player.Step();
  }
  player.Step();  // no movement: no new point
  EXPECT_EQ(trail->positionCount(), 3);
  EXPECT_EQ(trail->GetPosition(2), (Vector3{2, 0, 0}));
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  go->transform()->SetPosition({5, 0, 0});
  player.Step();
  for (int i = 0; i < 10; ++i) player.Step();  // a sixth of a second without movement
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
