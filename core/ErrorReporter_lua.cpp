// ErrorReporter for scripts: static functions; nil for SetBaseUrl goes back to the setting.
#include <cmath>
#include <limits>

#include "core/CoreLuaClasses.h"
#include "core/ErrorReporter.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

void RegisterErrorReporter(lua_State* L) {
  luakit::Module(*luakit::ScriptState::Of(L), "ErrorReporter")
      .Function("SetBaseUrl", [](std::optional<std::string> url) { ErrorReporter::SetBaseUrl(std::move(url)); })
      .Function("SetCode", [](int32_t code) { ErrorReporter::SetCode(code); })
      .Function("SetUser", [](std::string user) { ErrorReporter::SetUser(std::move(user)); })
      .Function("Report", [](std::string text) { ErrorReporter::Report(text); })
      .Function("ReportRaw", [](std::string text) { ErrorReporter::ReportRaw(text); })
      .Function("DoNothing", [] { ErrorReporter::DoNothing(); });
}

}  // namespace core
