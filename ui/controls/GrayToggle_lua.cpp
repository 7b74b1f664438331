// GrayToggle for scripts: toggle:SetEnabled(on) greys out its control or brings it back.
#include "luakit/Binder.h"
#include "ui/controls/ControlsLuaClasses.h"
#include "ui/controls/GrayToggle.h"

namespace ui {

void RegisterGrayToggle(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<GrayToggle>(state, "GrayToggle")
      .Base<engine::Behaviour>()
      .Method("SetEnabled", &GrayToggle::SetEnabled);
}

}  // namespace ui
