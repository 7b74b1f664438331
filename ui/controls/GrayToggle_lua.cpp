// GrayToggle for scripts: toggle:SetEnabled(on) greys out its control or brings it back (its grey
// material is set by prefabs only: scripts hold no materials).
#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "ui/controls/ControlsLuaClasses.h"
#include "ui/controls/GrayToggle.h"

namespace ui {

void RegisterGrayToggle(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::bind::BindFields(luakit::Class<GrayToggle>(state, "GrayToggle").Base<engine::Behaviour>(),
                           GrayToggle::Fields())
      .Method("SetEnabled", &GrayToggle::SetEnabled);
}

}  // namespace ui
