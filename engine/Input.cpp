/*
 * Turns queued key changes into per-frame key states and pointer movement, and forwards the static
 * Input calls to the current player's InputState. BeginFrame replays the queue in order, while
 * axis values and the pointer position are written at once.
 */
#include "engine/Input.h"

#include "engine/Player.h"

namespace engine {

void InputState::BeginFrame() {
  down_.clear();
  up_.clear();
  for (const auto& c : queued_) {
    if (c.pressed) {
      // Only a real change counts, so pressing a held key gives no second down. A press and
      // release queued together leave the key in both down and up, but not held.
      if (held_.insert(c.key).second) down_.insert(c.key);
    } else if (held_.erase(c.key) != 0) {
      up_.insert(c.key);
    }
  }
  queued_.clear();
  // A touch starts where it lands: the frame a press begins has no movement.
  const bool pressBegan = down_.count(KeyCode::Mouse0) != 0;
  mouseDelta_ = {};
  // The first frame has no earlier position to compare with. Moving x from 100 to 130 gives 30,
  // which GetAxis scales to 3.
  if (seenFrame_ && !pressBegan) mouseDelta_ = {mousePosition.x - frameMouse_.x, mousePosition.y - frameMouse_.y};
  frameMouse_ = mousePosition;
  seenFrame_ = true;
}

float InputState::GetAxis(const std::string& name) const {
  if (auto it = axes_.find(name); it != axes_.end()) return it->second;
  if (name == "Mouse X") return mouseDelta_.x * kMouseSensitivity;
  if (name == "Mouse Y") return mouseDelta_.y * kMouseSensitivity;
  return 0.f;
}

namespace {
InputState& In() { return Player::Instance().input(); }
}  // namespace

bool Input::GetKey(int key) { return In().GetKey(key); }
bool Input::GetKeyDown(int key) { return In().GetKeyDown(key); }
bool Input::GetKeyUp(int key) { return In().GetKeyUp(key); }
float Input::GetAxis(const std::string& name) { return In().GetAxis(name); }
Vector3 Input::mousePosition() { return In().mousePosition; }
void Input::Press(int key) { In().Press(key); }
void Input::Release(int key) { In().Release(key); }
void Input::SetAxis(const std::string& name, float value) { In().SetAxis(name, value); }
void Input::SetMousePosition(Vector3 p) { In().mousePosition = p; }

}  // namespace engine
