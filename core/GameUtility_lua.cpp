// GameUtility for scripts: the folder values as read-only variables, the rest as functions.
#include "core/CoreLuaClasses.h"
#include "core/GameUtility.h"
#include "luakit/Lua.h"

namespace core {

namespace {
using luakit::CheckText;
using luakit::Guard;
using luakit::PushText;

std::optional<std::string> OptText(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return std::nullopt;
  return CheckText(L, i);
}
int Text(lua_State* L, const std::string& s) {
  PushText(L, s);
  return 1;
}
int Bool(lua_State* L, bool b) {
  lua_pushboolean(L, b);
  return 1;
}
}  // namespace

void RegisterGameUtility(lua_State* L) {
  luakit::ClassBinder(L, "GameUtility")
      .StaticVar("DataRoot", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::DataRoot()); }); })
      .StaticVar("PersistentRoot", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::PersistentRoot()); }); })
      .StaticVar("PackageRoot", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::PackageRoot()); }); })
      .Static("SetPackageRoot", [](lua_State* L) { GameUtility::SetPackageRoot(OptText(L, 1)); return 0; })
      .Static("StreamingRoot", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::StreamingRoot()); }); })
      .Static("PlatformFolder", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::PlatformFolder()); }); })
      .Static("EnsureDirectory", [](lua_State* L) { return Bool(L, GameUtility::EnsureDirectory(OptText(L, 1))); })
      .Static("FileExists", [](lua_State* L) { return Bool(L, GameUtility::FileExists(OptText(L, 1))); })
      .Static("DirectoryExists", [](lua_State* L) { return Bool(L, GameUtility::DirectoryExists(OptText(L, 1))); })
      .Static("DeleteFile", [](lua_State* L) { return Bool(L, GameUtility::DeleteFile(OptText(L, 1))); })
      .Static("ClearDirectory", [](lua_State* L) { return Bool(L, GameUtility::ClearDirectory(OptText(L, 1))); })
      .Static("ListSubdirectories", [](lua_State* L) {
        auto list = GameUtility::ListSubdirectories(OptText(L, 1));
        if (!list) return 0;
        lua_createtable(L, static_cast<int>(list->size()), 0);
        for (size_t i = 0; i < list->size(); ++i) {
          PushText(L, (*list)[i]);
          lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
      })
      .Static("ReadText", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::ReadText(CheckText(L, 1))); }); })
      .Static("StringMd5", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::StringMd5(CheckText(L, 1))); }); })
      .Static("FileMd5", [](lua_State* L) { return Guard(L, [&] { return Text(L, GameUtility::FileMd5(CheckText(L, 1))); }); })
      .Static("GunzipText", [](lua_State* L) {
        return Guard(L, [&] { return Text(L, GameUtility::GunzipText(lua_isnoneornil(L, 1) ? "" : CheckText(L, 1))); });
      })
      .Static("CheckEditorContent", [](lua_State* L) {
        return Guard(L, [&] { lua_pushinteger(L, GameUtility::CheckEditorContent()); return 1; });
      });
}

}  // namespace core
