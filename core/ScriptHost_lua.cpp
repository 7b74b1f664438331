// ScriptHost and AppBootstrap for scripts.
#include "core/AppBootstrap.h"
#include "core/CoreLuaClasses.h"
#include "core/ScriptHost.h"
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
      .StaticVar("Instance", [](lua_State* L) { luakit::PushObject(L, ScriptHost::Instance()); return 1; })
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
      .Method("CollectGarbage", [](lua_State* L) { CheckObject<ScriptHost>(L, 1).CollectGarbage(); return 0; })
      .Method("UnloadScriptBundles", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<ScriptHost>(L, 1).UnloadScriptBundles(); return 0; });
      });

  luakit::RegisterTypeName(L, AppBootstrap::kTypeName, "AppBootstrap");
  luakit::ClassBinder(L, "AppBootstrap", "Behaviour")
      .StaticVar("Instance", [](lua_State* L) { luakit::PushObject(L, AppBootstrap::Instance()); return 1; })
      .Var("ForceDeviceFlow", [](lua_State* L) { lua_pushboolean(L, CheckObject<AppBootstrap>(L, 1).ForceDeviceFlow); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).ForceDeviceFlow = lua_toboolean(L, 2); return 0; })
      .Var("SharedValue", [](lua_State* L) { lua_pushnumber(L, CheckObject<AppBootstrap>(L, 1).SharedValue); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).SharedValue = static_cast<float>(luaL_checknumber(L, 2)); return 0; })
      .Var("Started", [](lua_State* L) { lua_pushboolean(L, CheckObject<AppBootstrap>(L, 1).Started); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).Started = lua_toboolean(L, 2); return 0; })
      .Var("CachedImage", [](lua_State* L) { luakit::PushObject(L, CheckObject<AppBootstrap>(L, 1).CachedImage.get()); return 1; })
      .Method("RestartScripts", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<AppBootstrap>(L, 1).RestartScripts(); return 0; });
      })
      .Method("LoadCachedImage", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<AppBootstrap>(L, 1).LoadCachedImage(); return 0; });
      })
      .Method("KeepAlive", [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).KeepAlive(); return 0; });
}

}  // namespace core
