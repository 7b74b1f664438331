#pragma once
// A player with an overlay canvas covering an 800 x 600 screen and an event system, for tests
// that play pointer gestures: Press(x, y), MoveTo(x, y), Release() each run one frame, so the
// event system turns them into pointer events as a finger would.
#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace reelhost::test {

class UiScene {
 public:
  static constexpr int kWidth = 800, kHeight = 600;

  UiScene() {
    engine::Screen::SetResolution(kWidth, kHeight);
    eventSystem = engine::GameObject::New("EventSystem")->AddComponent<engine::EventSystemBehaviour>();
    canvas = NewCanvas("Canvas", 0);
    player.Step();  // the canvas takes the screen's size
  }

  engine::Ref<engine::Canvas> NewCanvas(const std::string& name, int sortingOrder) {
    auto c = engine::GameObject::New(name)->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // A rect with its lower-left corner at (x, y) of its parent's lower-left corner.
  engine::Ref<engine::RectTransform> NewRect(const std::string& name, const engine::Ref<engine::Transform>& parent,
                                             float x, float y, float w, float h) {
    auto go = engine::GameObject::New(name);
    auto rt = go->AddComponent<engine::RectTransform>();
    rt->SetParent(parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return rt;
  }
  // The same with an image on it (a raycast target).
  engine::Ref<engine::Image> NewImage(const std::string& name, const engine::Ref<engine::Transform>& parent, float x,
                                      float y, float w, float h) {
    return NewRect(name, parent, x, y, w, h)->gameObject()->AddComponent<engine::Image>();
  }
  engine::Ref<engine::Transform> root() const { return canvas->transform(); }

  void Press(float x, float y) {
    engine::Input::SetMousePosition({x, y, 0});
    engine::Input::Press(engine::KeyCode::Mouse0);
    player.Step();
  }
  void MoveTo(float x, float y) {
    engine::Input::SetMousePosition({x, y, 0});
    player.Step();
  }
  void Release() {
    engine::Input::Release(engine::KeyCode::Mouse0);
    player.Step();
  }
  void Tap(float x, float y) {
    Press(x, y);
    Release();
  }

  engine::Player player;
  engine::Ref<engine::EventSystemBehaviour> eventSystem;
  engine::Ref<engine::Canvas> canvas;
};

}  // namespace reelhost::test
