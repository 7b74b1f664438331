// AppBootstrap for scripts: `AppBootstrap.Instance`, its variables and methods with ':'. The object
// is checked as a live bootstrap by its place on the stack; flags are set by Lua's truth, the
// shared value by Lua's number check, and the cached image takes nil or a live Texture2D.
#include "core/startup/AppBootstrap.h"
#include "core/startup/StartupLuaClasses.h"
#include "engine/Behaviour.h"
#include "engine/assets/Texture2D.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

namespace {
using Boot = luakit::Self<AppBootstrap>;

// A flag as a variable read and set by Lua's truth.
template <bool AppBootstrap::*Flag>
void FlagVariable(luakit::ClassBuilder<AppBootstrap>& cls, std::string_view name) {
  cls.Property(
      name, [](Boot boot) { return boot.get().*Flag; },
      [](Boot boot, const luakit::ScriptValue& value) { boot.get().*Flag = value.ToBool(); });
}
}  // namespace

void RegisterAppBootstrap(lua_State* L) {
  using luakit::Rest;
  luakit::ClassBuilder<AppBootstrap> cls(*luakit::ScriptState::Of(L), "AppBootstrap");
  cls.Base<engine::Behaviour>().StaticReadOnly("Instance", &AppBootstrap::Instance);
  FlagVariable<&AppBootstrap::ForceDeviceFlow>(cls, "ForceDeviceFlow");
  FlagVariable<&AppBootstrap::Started>(cls, "Started");
  cls.Property(
         "SharedValue", [](Boot boot) { return boot->SharedValue; },
         [](Boot boot, luakit::LuaNumber value) { boot->SharedValue = static_cast<float>(value.value); })
      .Property(
          "CachedImage", [](Boot boot) { return boot->CachedImage; },
          [](Boot boot, std::optional<luakit::LuaObject<engine::Texture2D>> image) {
            boot->CachedImage = image ? image->object : nullptr;
          })
      .Method("RestartScripts", [](Boot boot, Rest) { boot->RestartScripts(); })
      .Method("LoadCachedImage", [](Boot boot, Rest) { boot->LoadCachedImage(); })
      .Method("KeepAlive", [](Boot boot, Rest) { boot->KeepAlive(); });
}

}  // namespace core
