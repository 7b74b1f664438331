// LocalizedContentBinder for scripts: binder:Refresh(), and binder:AddText(text, key) /
// binder:AddImage(image, key) to add entries from code (prefabs cannot list them);
// binder.TextCount and binder.ImageCount.
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"
#include "ui/screens/LocalizedContentBinder.h"
#include "ui/screens/ScreensLuaClasses.h"

namespace ui {

void RegisterLocalizedContentBinder(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<LocalizedContentBinder>(state, "LocalizedContentBinder")
      .Base<engine::Behaviour>()
      .Method("Refresh", &LocalizedContentBinder::Refresh)
      .Method("AddText",
              [](LocalizedContentBinder& b, const engine::Ref<engine::Text>& target, const std::string& key) {
                b.Texts.push_back({target, key});
              })
      .Method("AddImage",
              [](LocalizedContentBinder& b, const engine::Ref<engine::Image>& target, const std::string& key) {
                b.Images.push_back({target, key});
              })
      .ReadOnly("TextCount", [](const LocalizedContentBinder& b) { return static_cast<int>(b.Texts.size()); })
      .ReadOnly("ImageCount", [](const LocalizedContentBinder& b) { return static_cast<int>(b.Images.size()); });
}

}  // namespace ui
