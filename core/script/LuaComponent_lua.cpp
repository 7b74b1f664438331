// LuaComponent for scripts: LuaComponent.Add(go, className) adds one already named (it binds as
// it wakes); comp.LuaClassName, comp.Table, comp:Bind(name), comp:CreateTable(), comp:GetTable(),
// comp:FindFunction(name), comp:CallLua(name), comp:CallLuaArgs(name, ...) returning the
// function's results, comp:SendLuaMessage("function;argument").
#include "core/script/LuaComponent.h"
#include "core/script/ScriptLuaClasses.h"
#include "engine/GameObject.h"
#include "luakit/Binder.h"
#include "luakit/Lua.h"

namespace core {

namespace {
int CallLuaArgs(lua_State* L) {
  return luakit::Guard(L, [&] {
    auto& component = luakit::CheckObject<LuaComponent>(L, 1);
    const std::string name = luakit::CheckText(L, 2);
    luakit::ScriptValues args;
    for (int i = 3; i <= lua_gettop(L); ++i) args.push_back(luakit::ToValue(L, i));
    auto results = component.CallLuaArgs(name, args);
    if (!results) return 0;
    for (const auto& v : *results) luakit::Push(L, v);
    return static_cast<int>(results->size());
  });
}
}  // namespace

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
      .Raw("CallLuaArgs", CallLuaArgs)
      .Method("SendLuaMessage", &LuaComponent::SendLuaMessage);
}

}  // namespace core
