// LuaComponent for scripts: LuaComponent.Add(go, className) adds one already named (it binds as
// it wakes); comp.LuaClassName, comp.Table, comp:Bind(name), comp:CreateTable(), comp:GetTable(),
// comp:FindFunction(name), comp:CallLua(name), comp:CallLuaArgs(name, ...) returning the
// function's results, comp:SendLuaMessage("function;argument").
#include "core/script/LuaComponent.h"
#include "core/script/ScriptLuaClasses.h"
#include "engine/GameObject.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

void RegisterLuaComponent(lua_State* L) {
  using engine::GameObject;
  using engine::Ref;
  luakit::Class<LuaComponent>(*luakit::ScriptState::Of(L), "LuaComponent")
      .Base<engine::Behaviour>()
      .Static("Add",
              [](Ref<GameObject> go, std::string className) {
                if (!go) throw engine::MissingReferenceError("LuaComponent.Add needs a live game object");
                return go->AddComponent<LuaComponent>(std::move(className));
              })
      .Variable("LuaClassName", &LuaComponent::LuaClassName)
      .ReadOnly("Table", &LuaComponent::GetTable)
      .Method("Bind", &LuaComponent::Bind)
      .Method("CreateTable", &LuaComponent::CreateTable)
      .Method("GetTable", &LuaComponent::GetTable)
      .Method("FindFunction", &LuaComponent::FindFunction)
      .Method("CallLua", &LuaComponent::CallLua)
      .Method("CallLuaArgs",
              [](luakit::Self<LuaComponent> component, const luakit::Text& name, luakit::Rest args) {
                auto results = component->CallLuaArgs(name.value, args.values());
                return results ? luakit::Results{std::move(*results)} : luakit::Results{};
              })
      .Method("SendLuaMessage", &LuaComponent::SendLuaMessage);
}

}  // namespace core
