// BuildFlags for scripts: every member a variable; the computed ones read-only.
#include "core/BuildFlags.h"
#include "core/CoreLuaClasses.h"
#include "luakit/Lua.h"

namespace core {

void RegisterBuildFlags(lua_State* L) {
  using luakit::CheckText;
  luakit::ClassBinder(L, "BuildFlags")
      .StaticVar("ResourcesMode", [](lua_State* L) { lua_pushboolean(L, BuildFlags::ResourcesMode); return 1; },
                 [](lua_State* L) { BuildFlags::ResourcesMode = lua_toboolean(L, 1); return 0; })
      .StaticVar("ExtraText1", [](lua_State* L) { luakit::PushText(L, BuildFlags::ExtraText1); return 1; },
                 [](lua_State* L) { BuildFlags::ExtraText1 = CheckText(L, 1); return 0; })
      .StaticVar("ExtraText2", [](lua_State* L) { luakit::PushText(L, BuildFlags::ExtraText2); return 1; },
                 [](lua_State* L) { BuildFlags::ExtraText2 = CheckText(L, 1); return 0; })
      .StaticVar("ExtraNumber", [](lua_State* L) { lua_pushinteger(L, BuildFlags::ExtraNumber); return 1; },
                 [](lua_State* L) {
                   lua_Number n = luaL_checknumber(L, 1);
                   if (!(n >= INT32_MIN && n <= INT32_MAX)) return luaL_argerror(L, 1, "32-bit integer expected");
                   BuildFlags::ExtraNumber = static_cast<int32_t>(n);
                   return 0;
                 })
      .StaticVar("ClientTag", [](lua_State* L) { luakit::PushText(L, BuildFlags::ClientTag()); return 1; })
      .StaticVar("DataFolderPath", [](lua_State* L) {
        return luakit::Guard(L, [&] { luakit::PushText(L, BuildFlags::DataFolderPath()); return 1; });
      })
      .StaticVar("IsEditor", [](lua_State* L) {
        return luakit::Guard(L, [&] { lua_pushboolean(L, BuildFlags::IsEditor()); return 1; });
      });
}

}  // namespace core
