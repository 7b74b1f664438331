#pragma once
// Keys, mouse buttons and axes. Tests and scripts drive them; a change takes effect at the start
// of the next frame, so "down" and "up" hold for exactly one frame each. The axes "Mouse X" and
// "Mouse Y" follow the pointer: its movement since the last frame, in pixels times the engine's
// mouse sensitivity (0.1), and none in the frame the left button goes down (a touch starts
// where it lands); a value set by SetAxis wins for any name.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// The engine's key codes that the host uses; any other integer is a key too.
namespace KeyCode {
constexpr int Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Menu = 319;
constexpr int Mouse0 = 323, Mouse1 = 324, Mouse2 = 325;
}  // namespace KeyCode

class InputState {
 public:
  // Drivers: queued until the next frame starts.
  void Press(int key) { queued_.push_back({key, true}); }
  void Release(int key) { queued_.push_back({key, false}); }
  void SetAxis(const std::string& name, float value) { axes_[name] = value; }
  Vector3 mousePosition;

  static constexpr float kMouseSensitivity = 0.1f;
  bool GetKey(int key) const { return held_.count(key) != 0; }
  bool GetKeyDown(int key) const { return down_.count(key) != 0; }
  bool GetKeyUp(int key) const { return up_.count(key) != 0; }
  float GetAxis(const std::string& name) const;
  // The pointer's movement between the last two frame starts, in pixels.
  Vector2 mouseDelta() const { return mouseDelta_; }
  // Called by the player when a frame starts.
  void BeginFrame();

 private:
  struct Change {
    int key;
    bool pressed;
  };
  std::vector<Change> queued_;
  std::set<int> held_, down_, up_;
  std::map<std::string, float> axes_;
  Vector3 frameMouse_;
  Vector2 mouseDelta_;
  bool seenFrame_ = false;
};

class Input {
 public:
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  static bool GetMouseButton(int button) { return GetKey(KeyCode::Mouse0 + button); }
  static bool GetMouseButtonDown(int button) { return GetKeyDown(KeyCode::Mouse0 + button); }
  static bool GetMouseButtonUp(int button) { return GetKeyUp(KeyCode::Mouse0 + button); }
  static float GetAxis(const std::string& name);
  static Vector3 mousePosition();
  // Test and script drivers.
  static void Press(int key);
  static void Release(int key);
  static void SetAxis(const std::string& name, float value);
  static void SetMousePosition(Vector3 p);
};

}  // namespace engine
