// The GameUtility module for scripts, made here with the folders and files: the folder values as
// read-only variables, the rest as functions. Paths and texts are strings or numbers, nil stands
// for no path, and further arguments are ignored.
#include <optional>

#include "core/files/GameUtility.h"
#include "core/utility/UtilityLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

namespace {
using luakit::Rest;
using luakit::Text;
using OptText = std::optional<Text>;

std::optional<std::string> Path(const OptText& t) { return t ? std::optional<std::string>(t->value) : std::nullopt; }

}  // namespace

void RegisterGameUtility(lua_State* L) {
  luakit::Module(*luakit::ScriptState::Of(L), "GameUtility")
      .ReadOnly("DataRoot", &GameUtility::DataRoot)
      .ReadOnly("PersistentRoot", &GameUtility::PersistentRoot)
      .ReadOnly("PackageRoot", &GameUtility::PackageRoot)
      .Function("SetPackageRoot", [](const OptText& p, Rest) { GameUtility::SetPackageRoot(Path(p)); })
      .Function("StreamingRoot", [](Rest) { return GameUtility::StreamingRoot(); })
      .Function("PlatformFolder", [](Rest) { return GameUtility::PlatformFolder(); })
      .Function("EnsureDirectory", [](const OptText& p, Rest) { return GameUtility::EnsureDirectory(Path(p)); })
      .Function("FileExists", [](const OptText& p, Rest) { return GameUtility::FileExists(Path(p)); })
      .Function("DirectoryExists", [](const OptText& p, Rest) { return GameUtility::DirectoryExists(Path(p)); })
      .Function("DeleteFile", [](const OptText& p, Rest) { return GameUtility::DeleteFile(Path(p)); })
      .Function("ClearDirectory", [](const OptText& p, Rest) { return GameUtility::ClearDirectory(Path(p)); })
      // No result at all (not nil) where there is no such folder.
      .Function("ListSubdirectories",
                [](const OptText& p, Rest) {
                  return luakit::MaybeResult<std::vector<std::string>>{GameUtility::ListSubdirectories(Path(p))};
                })
      .Function("ReadText", [](const Text& path, Rest) { return GameUtility::ReadText(path); })
      .Function("StringMd5", [](const Text& text, Rest) { return GameUtility::StringMd5(text.value); })
      .Function("FileMd5", [](const Text& path, Rest) { return GameUtility::FileMd5(path); })
      .Function("GunzipText", [](const OptText& data, Rest) { return GameUtility::GunzipText(data ? data->value : ""); })
      .Function("CheckEditorContent", [](Rest) { return GameUtility::CheckEditorContent(); });
}

}  // namespace core
