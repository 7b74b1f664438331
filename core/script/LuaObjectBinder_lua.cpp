// LuaObjectBinder for scripts: binder:AddObjectBinding(name, componentType, target) and
// binder:AddComponentBinding(name, component) fill its lists (before its LuaComponent wakes);
// binder:BindInto() and binder:BindObjects() run the two binding steps by hand.
#include "core/script/LuaObjectBinder.h"
#include "core/script/ScriptLuaClasses.h"
#include "luakit/Binder.h"

namespace core {

void RegisterLuaObjectBinder(lua_State* L) {
  using engine::Ref;
  luakit::Class<LuaObjectBinder>(*luakit::ScriptState::Of(L), "LuaObjectBinder")
      .Base<engine::Behaviour>()
      .Method("AddObjectBinding",
              [](LuaObjectBinder& b, std::string name, std::string componentType, Ref<engine::GameObject> target) {
                b.Objects.push_back({std::move(name), std::move(componentType), std::move(target)});
              })
      .Method("AddComponentBinding",
              [](LuaObjectBinder& b, std::string name, Ref<engine::Component> target) {
                b.Components.push_back({std::move(name), std::move(target)});
              })
      .ReadOnly("ObjectCount", [](const LuaObjectBinder& b) { return b.Objects.size(); })
      .ReadOnly("ComponentCount", [](const LuaObjectBinder& b) { return b.Components.size(); })
      .Method("BindInto", &LuaObjectBinder::BindInto)
      .Method("BindObjects", &LuaObjectBinder::BindObjects);
}

}  // namespace core
