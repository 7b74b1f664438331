// ConnectionHub for scripts: `ConnectionHub.Instance`, the slot operations with ':' and
// `ConnectionHub.ResolveHost`. Lua functions become callbacks that run only while alive;
// bodies travel as Lua strings.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"
#include "net/ConnectionHub.h"
#include "net/NetLuaClasses.h"

namespace net {

namespace {

using luakit::LuaFunction;
using luakit::LuaInteger;
using luakit::Rest;
using luakit::ScriptFunctionRef;
using luakit::ScriptValue;
using luakit::Text;
using Hub = luakit::Self<ConnectionHub>;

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

// A port outside what a port can be is -1, which the hub refuses.
int Port(LuaInteger port) {
  return port.value < 0 || port.value > std::numeric_limits<int>::max() ? -1 : static_cast<int>(port.value);
}

template <auto Connect, auto Wrap>
void ConnectSlot(Hub hub, const Text& host, LuaInteger port, LuaFunction first, LuaFunction packets, Rest) {
  (hub.get().*Connect)(host.value, Port(port), Wrap(std::move(first.function)), OnPacket(std::move(packets.function)));
}

// The body as the text given; nil (or none) is no body.
template <auto Send>
void SendSlot(Hub hub, LuaInteger id, const std::optional<Text>& body, Rest) {
  std::optional<std::vector<uint8_t>> bytes;
  if (body) bytes.emplace(body->value.begin(), body->value.end());
  (hub.get().*Send)(id.value, std::move(bytes));
}

template <auto Close>
void CloseSlot(Hub hub, Rest) {
  (hub.get().*Close)();
}

}  // namespace

void RegisterConnectionHub(lua_State* L) {
  // Each slot operation checks the object and its arguments by their place on the stack.
  luakit::Class<ConnectionHub>(*luakit::ScriptState::Of(L), "ConnectionHub")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", &ConnectionHub::Instance)
      .Static("ResolveHost",
              [](const Text& host, Rest) { return ConnectionHub::ResolveHost(host.value).ToString(); })
      .Method("ConnectSlot1", &ConnectSlot<&ConnectionHub::ConnectSlot1, OnConnected>)
      .Method("SendSlot1", &SendSlot<&ConnectionHub::SendSlot1>)
      .Method("CloseSlot1", &CloseSlot<&ConnectionHub::CloseSlot1>)
      .Method("ConnectSlot2", &ConnectSlot<&ConnectionHub::ConnectSlot2, OnConnected>)
      .Method("SendSlot2", &SendSlot<&ConnectionHub::SendSlot2>)
      .Method("CloseSlot2", &CloseSlot<&ConnectionHub::CloseSlot2>)
      .Method("ConnectSlot3", &ConnectSlot<&ConnectionHub::ConnectSlot3, OnStatus>)
      .Method("RequestCloseSlot3", &CloseSlot<&ConnectionHub::RequestCloseSlot3>)
      .Method("SendSlot3", &SendSlot<&ConnectionHub::SendSlot3>);
}

}  // namespace net
