// RequestSigner for scripts: two static text functions; nil reads as the empty text.
#include "content/ContentLuaClasses.h"
#include "content/RequestSigner.h"
#include "luakit/Lua.h"

namespace content {

namespace {
std::string TextOrEmpty(lua_State* L, int i) { return lua_isnoneornil(L, i) ? std::string() : luakit::CheckText(L, i); }
}  // namespace

void RegisterRequestSigner(lua_State* L) {
  luakit::ClassBinder(L, "RequestSigner")
      .Static("Sha1Hex", [](lua_State* L) {
        return luakit::Guard(L, [&] { luakit::PushText(L, RequestSigner::Sha1Hex(TextOrEmpty(L, 1))); return 1; });
      })
      .Static("AppendTag", [](lua_State* L) {
        return luakit::Guard(L, [&] { luakit::PushText(L, RequestSigner::AppendTag(TextOrEmpty(L, 1))); return 1; });
      });
}

}  // namespace content
