// ErrorReporter for scripts: static functions; nil for SetBaseUrl goes back to the setting.
#include <cmath>
#include <limits>

#include "core/log/ErrorReporter.h"
#include "core/log/LogLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

void RegisterErrorReporter(lua_State* L) {
  // A class with a constructor (an instance carries nothing); every operation is a static.
  luakit::Class<ErrorReporter>(*luakit::ScriptState::Of(L), "ErrorReporter")
      .Constructor<>()
      .Static("SetBaseUrl", [](std::optional<std::string> url) { ErrorReporter::SetBaseUrl(std::move(url)); })
      .Static("SetCode", [](int32_t code) { ErrorReporter::SetCode(code); })
      .Static("SetUser", [](std::string user) { ErrorReporter::SetUser(std::move(user)); })
      .Static("Report", [](std::string text) { ErrorReporter::Report(text); })
      .Static("ReportRaw", [](std::string text) { ErrorReporter::ReportRaw(text); })
      .Static("DoNothing", [] { ErrorReporter::DoNothing(); })
      .ToString([](const ErrorReporter&) { return std::string("ErrorReporter"); });
}

}  // namespace core
