// RequestSigner for scripts: two static text functions; nil reads as the empty text, a number as
// its text, and further arguments are ignored.
#include <optional>

#include "content/http/HttpLuaClasses.h"
#include "content/http/RequestSigner.h"
#include "luakit/Binder.h"

namespace content {

void RegisterRequestSigner(lua_State* L) {
  using Text = std::optional<luakit::Text>;
  auto orEmpty = [](const Text& t) { return t ? t->value : std::string(); };
  luakit::Module(*luakit::ScriptState::Of(L), "RequestSigner")
      .Function("Sha1Hex", [orEmpty](const Text& t, luakit::Rest) { return RequestSigner::Sha1Hex(orEmpty(t)); })
      .Function("AppendTag", [orEmpty](const Text& t, luakit::Rest) { return RequestSigner::AppendTag(orEmpty(t)); });
}

}  // namespace content
