// ScreenshotSaver for scripts: a component added by name; Capture() saves the screen at the end
// of the frame.
#include "luakit/Binder.h"
#include "ui/capture/CaptureLuaClasses.h"
#include "ui/capture/ScreenshotSaver.h"

namespace ui {

void RegisterScreenshotSaver(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<ScreenshotSaver>(state, "ScreenshotSaver").Base<engine::Behaviour>().Method("Capture", &ScreenshotSaver::Capture);
}

}  // namespace ui
