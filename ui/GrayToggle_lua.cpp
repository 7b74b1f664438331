// GrayToggle for scripts: toggle:SetEnabled(on) greys out its control or brings it back.
#include "luakit/Binder.h"
#include "ui/GrayToggle.h"
#include "ui/UiLuaClasses.h"

namespace ui {

void RegisterGrayToggle(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<GrayToggle>(state, "GrayToggle")
      .Base<engine::Behaviour>()
      .Method("SetEnabled", &GrayToggle::SetEnabled);
}

}  // namespace ui
