// ConnectionHub for scripts: `ConnectionHub.Instance`, the slot operations with ':' and
// `ConnectionHub.ResolveHost`. Lua functions become callbacks that run only while alive;
// bodies travel as Lua strings.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "luakit/Binder.h"
#include "luakit/Lua.h"
#include "net/ConnectionHub.h"
#include "net/NetLuaClasses.h"

namespace net {

namespace {

using luakit::CheckObject;
using luakit::CheckText;
using luakit::Guard;
using luakit::ScriptFunctionRef;
using luakit::ScriptValue;

ScriptFunctionRef FunctionArg(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return {};
  luaL_checktype(L, index, LUA_TFUNCTION);
  return std::get<ScriptFunctionRef>(luakit::ToValue(L, index));
}

ConnectionHub::ConnectedCallback OnConnected(ScriptFunctionRef f) {
  return [f](bool up) {
    if (f.IsAlive()) f.Call({ScriptValue(up)});
  };
}

ConnectionHub::StatusCallback OnStatus(ScriptFunctionRef f) {
  return [f](bool up) {
    if (f.IsAlive()) f.Call({ScriptValue(up)});
  };
}

ConnectionHub::PacketCallback OnPacket(ScriptFunctionRef f) {
  return [f](uint32_t id, const std::vector<uint8_t>& body) {
    if (f.IsAlive()) f.Call({ScriptValue(static_cast<double>(id)), ScriptValue(std::string(body.begin(), body.end()))});
  };
}

int PortArg(lua_State* L, int index) {
  const lua_Integer port = luaL_checkinteger(L, index);
  return port < 0 || port > std::numeric_limits<int>::max() ? -1 : static_cast<int>(port);
}

std::optional<std::vector<uint8_t>> BodyArg(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return std::nullopt;
  const std::string text = CheckText(L, index);
  return std::vector<uint8_t>(text.begin(), text.end());
}

template <auto Connect, auto Wrap>
int ConnectSlot(lua_State* L) {
  return Guard(L, [&] {
    auto& hub = CheckObject<ConnectionHub>(L, 1);
    const std::string host = CheckText(L, 2);
    const int port = PortArg(L, 3);
    auto first = FunctionArg(L, 4);
    auto packets = FunctionArg(L, 5);
    (hub.*Connect)(host, port, Wrap(first), OnPacket(packets));
    return 0;
  });
}

template <auto Send>
int SendSlot(lua_State* L) {
  return Guard(L, [&] {
    auto& hub = CheckObject<ConnectionHub>(L, 1);
    const auto id = static_cast<int64_t>(luaL_checkinteger(L, 2));
    (hub.*Send)(id, BodyArg(L, 3));
    return 0;
  });
}

template <auto Close>
int CloseSlot(lua_State* L) {
  return Guard(L, [&] {
    (CheckObject<ConnectionHub>(L, 1).*Close)();
    return 0;
  });
}

}  // namespace

void RegisterConnectionHub(lua_State* L) {
  // The slot operations stay raw: their checks name the object and the argument by its place.
  luakit::ClassBinder(L, "ConnectionHub", "Behaviour")
      .Method("ConnectSlot1", ConnectSlot<&ConnectionHub::ConnectSlot1, OnConnected>)
      .Method("SendSlot1", SendSlot<&ConnectionHub::SendSlot1>)
      .Method("CloseSlot1", CloseSlot<&ConnectionHub::CloseSlot1>)
      .Method("ConnectSlot2", ConnectSlot<&ConnectionHub::ConnectSlot2, OnConnected>)
      .Method("SendSlot2", SendSlot<&ConnectionHub::SendSlot2>)
      .Method("CloseSlot2", CloseSlot<&ConnectionHub::CloseSlot2>)
      .Method("ConnectSlot3", ConnectSlot<&ConnectionHub::ConnectSlot3, OnStatus>)
      .Method("RequestCloseSlot3", CloseSlot<&ConnectionHub::RequestCloseSlot3>)
      .Method("SendSlot3", SendSlot<&ConnectionHub::SendSlot3>);
  luakit::ModuleBuilder::StaticsOf(*luakit::ScriptState::Of(L), "ConnectionHub")
      .ReadOnly("Instance", &ConnectionHub::Instance)
      .Function("ResolveHost", [](const luakit::Text& host, luakit::Rest) {
        return ConnectionHub::ResolveHost(host.value).ToString();
      });
}

}  // namespace net
