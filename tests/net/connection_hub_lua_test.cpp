// A script drives ConnectionHub against the test server: slot 1's connect callback comes only
// after the key reply, the script sends a packet and gets the server's enciphered answer decoded.
#include <gtest/gtest.h>

#include <string>

#include "TestGameServer.h"
#include "core/HostSettings.h"
#include "engine/Player.h"
#include "luakit/ScriptState.h"
#include "net/ConnectionHub.h"
#include "net/NetLuaClasses.h"

namespace {

class HubScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::HostSettings::Instance().LoadFile(std::string(REELHOST_SOURCE_DIR) + "/demo/settings.json");
    net::RegisterNetComponentTypes();
  }
  engine::Player player;
  luakit::ScriptState state{{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = net::RegisterNetClasses}};
};

TEST_F(HubScriptTest, ConnectKeyExchangeSendAndReceive) {
  nettest::TestGameServer server;
  bool keyedWhenConnected = false;
  server.onPacket = [](nettest::TestGameServer& s, const nettest::PeerPacket& p) {
    std::string reply = "echo:" + std::string(p.body.begin(), p.body.end());
    s.Send(static_cast<uint16_t>(p.id + 1), std::vector<uint8_t>(reply.begin(), reply.end()));
  };
  state.RunChunk(R"(
    local go = GameObject.New("network")
    go:AddComponent("ConnectionHub")
    events = {}
    local hub = ConnectionHub.Instance
    hub:ConnectSlot1("127.0.0.1", )" + std::to_string(server.EndPoint().Port) + R"(,
      function()
        table.insert(events, "connected")
        hub:SendSlot1(300, "ping\0pong")
      end,
      function(id, body)
        table.insert(events, id .. "=" .. body)
      end)
  )");
  auto events = [&] { return state.RunChunk("return #events")[0]; };
  const bool done = nettest::RunUntil(
      [&] {
        player.Step();
        server.Pump();
        if (!keyedWhenConnected && std::get<double>(events()) >= 1) keyedWhenConnected = server.Keyed();
      },
      [&] { return std::get<double>(events()) >= 2; });
  ASSERT_TRUE(done);
  EXPECT_TRUE(keyedWhenConnected);  // the callback came after the server had sent its key
  const auto r = state.RunChunk("return events[1], events[2], ConnectionHub.Instance == ConnectionHub.Instance");
  EXPECT_EQ(std::get<std::string>(r[0]), "connected");
  EXPECT_EQ(std::get<std::string>(r[1]), std::string("301=echo:ping\0pong", 18));
  EXPECT_EQ(std::get<bool>(r[2]), true);
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].body, std::vector<uint8_t>({'p', 'i', 'n', 'g', 0, 'p', 'o', 'n', 'g'}));
}

TEST_F(HubScriptTest, ErrorsReachTheScript) {
  state.RunChunk(R"(GameObject.New("network"):AddComponent("ConnectionHub"))");
  const auto r = state.RunChunk(R"(
    local hub = ConnectionHub.Instance
    local ok1, e1 = pcall(function() hub:SendSlot1(1, nil) end)
    local ok2, e2 = pcall(function() return ConnectionHub.ResolveHost("no-such-host.invalid") end)
    local ok3 = pcall(function() hub:SendSlot2(1, "nobody listens") end)
    return ok1, e1, ok2, e2, ok3, ConnectionHub.ResolveHost("127.0.0.1"), tostring(hub)
  )");
  EXPECT_EQ(std::get<bool>(r[0]), false);
  EXPECT_NE(std::get<std::string>(r[1]).find("body"), std::string::npos);
  EXPECT_EQ(std::get<bool>(r[2]), false);
  EXPECT_NE(std::get<std::string>(r[3]).find("no-such-host.invalid"), std::string::npos);
  EXPECT_EQ(std::get<bool>(r[4]), true);
  EXPECT_EQ(std::get<std::string>(r[5]), "127.0.0.1");
  EXPECT_NE(std::get<std::string>(r[6]).find("ConnectionHub"), std::string::npos);
}

TEST_F(HubScriptTest, SlotThreeStatusFromScript) {
  nettest::TestGameServer server(false);
  state.RunChunk(R"(
    GameObject.New("network"):AddComponent("ConnectionHub")
    status = {}
    ConnectionHub.Instance:ConnectSlot3("127.0.0.1", )" +
                 std::to_string(server.EndPoint().Port) + R"(,
      function(up) table.insert(status, tostring(up)) end,
      function(id, body) ConnectionHub.Instance:RequestCloseSlot3() end)
  )");
  auto count = [&] { return std::get<double>(state.RunChunk("return #status")[0]); };
  ASSERT_TRUE(nettest::RunUntil(
      [&] {
        player.Step();
        server.Pump();
      },
      [&] { return count() >= 1; }));
  server.CloseClient();
  ASSERT_TRUE(nettest::RunUntil([&] { player.Step(); }, [&] { return count() >= 2; }));
  const auto r = state.RunChunk("return status[1], status[2]");
  EXPECT_EQ(std::get<std::string>(r[0]), "true");
  EXPECT_EQ(std::get<std::string>(r[1]), "false");
}

}  // namespace
