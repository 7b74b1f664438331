// Input: keys, mouse buttons, axes and the mouse position, and the drivers that tests and
// scripts use to press keys (a change takes effect when the next frame starts).
#include "engine/Input.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterInput(ScriptState& state) {
  using engine::Input;
  namespace Key = engine::KeyCode;
  Module(state, "Input")
      .Function("GetKey", &Input::GetKey)
      .Function("GetKeyDown", &Input::GetKeyDown)
      .Function("GetKeyUp", &Input::GetKeyUp)
      .Function("GetMouseButton", &Input::GetMouseButton)
      .Function("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .Function("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .Function("GetAxis", &Input::GetAxis)
      .ReadOnly("mousePosition", &Input::mousePosition)
      .Function("Press", &Input::Press)
      .Function("Release", &Input::Release)
      .Function("SetAxis", &Input::SetAxis)
      .Function("SetMousePosition", &Input::SetMousePosition)
      .Constant("Escape", Key::Escape)  // also under Input, where early scripts looked for them
      .Constant("Menu", Key::Menu);
  Module(state, "KeyCode")
      .Constant("Backspace", Key::Backspace)
      .Constant("Tab", Key::Tab)
      .Constant("Return", Key::Return)
      .Constant("Escape", Key::Escape)
      .Constant("Space", Key::Space)
      .Constant("Menu", Key::Menu)
      .Constant("Mouse0", Key::Mouse0)
      .Constant("Mouse1", Key::Mouse1)
      .Constant("Mouse2", Key::Mouse2);
}

}  // namespace luakit::bind
