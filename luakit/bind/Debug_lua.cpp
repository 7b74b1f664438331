// Debug: Log, LogWarning, LogError and LogAssertion of any value, in its Lua text form (as
// print shows it); an optional second argument (the context object) is accepted.
#include "engine/Debug.h"

#include <lua.hpp>

#include "luakit/Binder.h"
#include "luakit/Lua.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
template <engine::LogType Type>
int LogValue(lua_State* L) {
  if (lua_gettop(L) < 1 || lua_gettop(L) > 2) return luaL_error(L, "Debug log functions take a message and an optional context");
  lua_settop(L, 1);
  lua_getglobal(L, "tostring");
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  size_t n = 0;
  const char* text = lua_tolstring(L, 1, &n);
  if (!text) return luaL_error(L, "'tostring' must return a string");
  return Guard(L, [&] {
    engine::Debug::LogMessage(Type, std::string_view(text, n));
    return 0;
  });
}
}  // namespace

void RegisterDebug(ScriptState& state) {
  using engine::LogType;
  Module(state, "Debug")
      .Raw("Log", LogValue<LogType::Log>)
      .Raw("LogWarning", LogValue<LogType::Warning>)
      .Raw("LogError", LogValue<LogType::Error>)
      .Raw("LogAssertion", LogValue<LogType::Assert>);
  Enum<LogType>(state, "LogType")
      .Value("Error", LogType::Error)
      .Value("Assert", LogType::Assert)
      .Value("Warning", LogType::Warning)
      .Value("Log", LogType::Log)
      .Value("Exception", LogType::Exception);
}

}  // namespace luakit::bind
