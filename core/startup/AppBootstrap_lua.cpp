// AppBootstrap for scripts. The statics are typed; the members stay raw for now, as their checks
// name the object and each argument by its place on the stack.
#include "core/startup/AppBootstrap.h"
#include "core/startup/StartupLuaClasses.h"
#include "engine/assets/Texture2D.h"
#include "luakit/Binder.h"
#include "luakit/Lua.h"

namespace core {

namespace {
using luakit::CheckObject;
using luakit::Guard;
}  // namespace

void RegisterAppBootstrap(lua_State* L) {
  luakit::RegisterTypeName(L, AppBootstrap::kTypeName, "AppBootstrap");
  luakit::ClassBinder(L, "AppBootstrap", "Behaviour")
      .Var("ForceDeviceFlow", [](lua_State* L) { lua_pushboolean(L, CheckObject<AppBootstrap>(L, 1).ForceDeviceFlow); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).ForceDeviceFlow = lua_toboolean(L, 2); return 0; })
      .Var("SharedValue", [](lua_State* L) { lua_pushnumber(L, CheckObject<AppBootstrap>(L, 1).SharedValue); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).SharedValue = static_cast<float>(luaL_checknumber(L, 2)); return 0; })
      .Var("Started", [](lua_State* L) { lua_pushboolean(L, CheckObject<AppBootstrap>(L, 1).Started); return 1; },
           [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).Started = lua_toboolean(L, 2); return 0; })
      .Var("CachedImage", [](lua_State* L) { luakit::PushObject(L, CheckObject<AppBootstrap>(L, 1).CachedImage.get()); return 1; },
           [](lua_State* L) {
             return Guard(L, [&] {
               auto& boot = CheckObject<AppBootstrap>(L, 1);
               if (lua_isnoneornil(L, 2)) {
                 boot.CachedImage.reset();
                 return 0;
               }
               auto* image = dynamic_cast<engine::Texture2D*>(luakit::ToObject(L, 2));
               if (!image) luaL_argerror(L, 2, "Texture2D expected");
               boot.CachedImage = std::static_pointer_cast<engine::Texture2D>(image->shared_from_this());
               return 0;
             });
           })
      .Method("RestartScripts", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<AppBootstrap>(L, 1).RestartScripts(); return 0; });
      })
      .Method("LoadCachedImage", [](lua_State* L) {
        return Guard(L, [&] { CheckObject<AppBootstrap>(L, 1).LoadCachedImage(); return 0; });
      })
      .Method("KeepAlive", [](lua_State* L) { CheckObject<AppBootstrap>(L, 1).KeepAlive(); return 0; });
  luakit::ModuleBuilder::StaticsOf(*luakit::ScriptState::Of(L), "AppBootstrap").ReadOnly("Instance", &AppBootstrap::Instance);
}

}  // namespace core
