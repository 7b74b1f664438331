// TextLocalizer for scripts: TextLocalizer.Instance, loc:GetText(key), loc:SetLanguage(code),
// loc.Language (assigning it sets the language), and loc:AddLanguageChanged(fn) /
// loc:RemoveLanguageChanged(fn) for the language-changed event.
#include "core/utility/TextLocalizer.h"
#include "core/utility/UtilityLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

void RegisterTextLocalizer(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<TextLocalizer>(state, "TextLocalizer")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return TextLocalizer::Instance(); })
      .Method("GetText", [](const TextLocalizer& t, const std::string& key) { return t.GetText(key); })
      .Method("SetLanguage", [](TextLocalizer& t, const std::string& code) { t.SetLanguage(code); })
      .Property("Language", [](const TextLocalizer& t) { return t.Language(); },
                [](TextLocalizer& t, const std::string& code) { t.SetLanguage(code); })
      .Method("AddLanguageChanged",
              [](TextLocalizer& t, const luakit::ScriptFunctionRef& fn) { t.AddLanguageChangedScript(fn); })
      .Method("RemoveLanguageChanged", [](TextLocalizer& t, const luakit::ScriptFunctionRef& fn) {
        return t.RemoveLanguageChangedScript(fn);
      });
}

}  // namespace core
