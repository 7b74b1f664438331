// LoadingPanel for scripts: LoadingPanel.Instance, panel.Root, panel.Animator, panel.Enabled,
// panel:SetVisible(visible), panel:SetState(active[, trigger]) and panel:GetSceneNames().
#include <optional>

#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "luakit/ScriptState.h"
#include "ui/screens/LoadingPanel.h"
#include "ui/screens/ScreensLuaClasses.h"

namespace ui {

void RegisterLoadingPanel(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::bind::BindFields(luakit::Class<LoadingPanel>(state, "LoadingPanel").Base<engine::Behaviour>(),
                           LoadingPanel::Fields())
      .StaticReadOnly("Instance", [] { return LoadingPanel::Instance(); })
      .Method("GetSceneNames", [](const LoadingPanel& p) { return p.SceneNames(); })
      .Method("SetVisible", [](LoadingPanel& p, bool visible) { p.SetVisible(visible); })
      .Method("SetState", [](LoadingPanel& p, bool active, const std::optional<std::string>& trigger) {
        p.SetState(active, trigger.value_or(""));
      });
}

}  // namespace ui
