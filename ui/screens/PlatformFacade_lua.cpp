// PlatformFacade for scripts: a class of static functions (PlatformFacade.OpenUrl(text) and the
// services that do nothing on this platform), PlatformFacade.New() and tostring. A nil text
// reads as the empty text.
#include <optional>
#include <string>

#include "luakit/Binder.h"
#include "ui/screens/PlatformFacade.h"
#include "ui/screens/ScreensLuaClasses.h"

namespace ui {

void RegisterPlatformFacade(lua_State* L) {
  using Text = std::optional<std::string>;
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<PlatformFacade>(state, "PlatformFacade")
      .Constructor<>()
      .Static("OpenUrl", [](const Text& t) { PlatformFacade::OpenUrl(t.value_or("")); })
      .Static("IgnoreText", [](const Text&) {})
      .Static("IgnoreTwoTexts", [](const Text&, const Text&) {})
      .Static("IgnoreThreeTexts", [](const Text&, const Text&, const Text&) {})
      .Static("LogOnly", [](const Text& a, const Text& b) { PlatformFacade::LogOnly(a.value_or(""), b.value_or("")); })
      .Static("AlwaysFalse", [](const Text& t) { return PlatformFacade::AlwaysFalse(t.value_or("")); })
      .Static("EmptyText", [](const Text& t) { return PlatformFacade::EmptyText(t.value_or("")); })
      .Static("FixedText", [](const Text& t) { return PlatformFacade::FixedText(t.value_or("")); })
      .ToString([](const PlatformFacade&) { return std::string("PlatformFacade"); });
}

}  // namespace ui
