// ScriptHost for scripts. The statics are typed; the members stay raw for now, as their checks
// name the object and each argument by its place on the stack.
#include "core/script/ScriptHost.h"
#include "core/script/ScriptLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/Lua.h"

namespace core {

namespace {
using luakit::CheckObject;
using luakit::CheckText;
using luakit::Guard;

int PushAll(lua_State* L, const luakit::ScriptValues& values) {
  for (const auto& v : values) luakit::Push(L, v);
  return static_cast<int>(values.size());
}
}  // namespace

void RegisterScriptHost(lua_State* L) {
  luakit::RegisterTypeName(L, ScriptHost::kTypeName, "ScriptHost");
  luakit::ClassBinder(L, "ScriptHost", "Behaviour")
      .Method("RunFile", [](lua_State* L) {
        return Guard(L, [&] { return PushAll(L, CheckObject<ScriptHost>(L, 1).RunFile(CheckText(L, 2))); });
      })
      .Method("RunChunk", [](lua_State* L) {
        return Guard(L, [&] { return PushAll(L, CheckObject<ScriptHost>(L, 1).RunChunk(CheckText(L, 2))); });
      })
      .Method("CallGlobal", [](lua_State* L) {
        return Guard(L, [&] {
          auto& host = CheckObject<ScriptHost>(L, 1);
          luakit::ScriptValues args;
          for (int i = 3; i <= lua_gettop(L); ++i) args.push_back(luakit::ToValue(L, i));
          auto results = host.CallGlobal(CheckText(L, 2), args);
          return results ? PushAll(L, *results) : 0;
        });
      })
      .Method("CreateInstance", [](lua_State* L) {
        return Guard(L, [&] {
          auto& host = CheckObject<ScriptHost>(L, 1);
          auto* go = dynamic_cast<engine::GameObject*>(luakit::ToObject(L, 3));
          return PushAll(L, host.CreateInstance(CheckText(L, 2), go));
        });
      })
      .Method("Init", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<ScriptHost>(L, 1).Init(); return 0; });
      })
      // The host's Lua state, as scripts know a state: its main thread.
      .Method("GetState", [](lua_State* L) {
        return Guard(L, [&] {
          luakit::ScriptState* state = CheckObject<ScriptHost>(L, 1).GetState();
          if (!state || !state->L()) return 0;
          lua_pushthread(state->L());
          lua_xmove(state->L(), L, 1);
          return 1;
        });
      })
      .Method("OnSceneLoaded", [](lua_State* L) {
        return Guard(L, [&] {
          auto& host = CheckObject<ScriptHost>(L, 1);
          // The scene as the kit hands it to scripts (a Scene value), converted by the kit.
          if (!luakit::ScriptState::Of(L)) luaL_error(L, "ScriptHost.OnSceneLoaded: no script state");
          const engine::Scene scene = luakit::ArgAs<engine::Scene>(L, 2);
          const auto mode = static_cast<engine::LoadSceneMode>(luaL_checkinteger(L, 3));
          host.OnSceneLoaded(scene, mode);
          return 0;
        });
      })
      .Method("CollectGarbage", [](lua_State* L) { CheckObject<ScriptHost>(L, 1).CollectGarbage(); return 0; })
      .Method("UnloadScriptBundles", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<ScriptHost>(L, 1).UnloadScriptBundles(); return 0; });
      });
  luakit::ModuleBuilder::StaticsOf(*luakit::ScriptState::Of(L), "ScriptHost").ReadOnly("Instance", &ScriptHost::Instance);
}

}  // namespace core
