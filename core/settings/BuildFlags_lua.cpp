// BuildFlags for scripts: every member a variable; the computed ones read-only. A flag set from a
// script reads it as Lua does: ResourcesMode by truth, the texts as strings or numbers.
#include "core/settings/BuildFlags.h"
#include "core/settings/SettingsLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

void RegisterBuildFlags(lua_State* L) {
  using luakit::Text;
  luakit::Module(*luakit::ScriptState::Of(L), "BuildFlags")
      .Property("ResourcesMode", [] { return BuildFlags::ResourcesMode; },
                [](const luakit::ScriptValue& v) { BuildFlags::ResourcesMode = v.ToBool(); })
      .Property("ExtraText1", [] { return BuildFlags::ExtraText1; }, [](Text t) { BuildFlags::ExtraText1 = std::move(t.value); })
      .Property("ExtraText2", [] { return BuildFlags::ExtraText2; }, [](Text t) { BuildFlags::ExtraText2 = std::move(t.value); })
      // Lua's own number check (numeric strings pass) and its messages.
      .Property("ExtraNumber", [] { return BuildFlags::ExtraNumber; },
                [](luakit::LuaInt32 n, luakit::Rest) { BuildFlags::ExtraNumber = n.value; })
      .ReadOnly("ClientTag", &BuildFlags::ClientTag)
      .ReadOnly("DataFolderPath", &BuildFlags::DataFolderPath)
      .ReadOnly("IsEditor", &BuildFlags::IsEditor);
}

}  // namespace core
