// A script drives ConnectionHub against the test server: slot 1's connect callback comes only
// after the key reply, the script sends a packet and gets the server's enciphered answer decoded.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/HostSettings.h"
#include "engine/Player.h"
#include "luakit/ScriptState.h"
#include "net/ConnectionHub.h"
#include "net/NetLuaClasses.h"
#include "tests/net/TestGameServer.h"

namespace {

// Gives each test its own player and Lua state, with the network classes registered. The tests
// start the hub from a script, then alternate player.Step() and server.Pump() until a Lua table
// filled by the callbacks reaches the wanted length, and only then check its contents.
class HubScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs again before each test, on the settings object that Instance() shares across the whole
    // process.
    core::HostSettings::Instance().LoadFile(std::string(REELHOST_SOURCE_DIR) + "/demo/settings.json");
    net::RegisterNetComponentTypes();
  }
  // Declared before state, so it is destroyed after it: the Lua state, and the callbacks the
  // scripts left in it, go first.
  engine::Player player;
  // No reader is needed because the tests pass their scripts as strings to RunChunk.
  // registerClasses is what the scripts depend on for ConnectionHub.
  luakit::ScriptState state{{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = net::RegisterNetClasses}};
};

TEST_F(HubScriptTest, ConnectKeyExchangeSendAndReceive) {
  nettest::TestGameServer server;
  bool keyedWhenConnected = false;
  // The answer goes out under the request's id plus one, so packet 300 comes back as 301 and the
  // two directions cannot be confused. The sum is an int, hence the cast back to 16 bits.
  server.onPacket = [](nettest::TestGameServer& s, const nettest::PeerPacket& p) {
    std::string reply = "echo:" + std::string(p.body.begin(), p.body.end());
    s.Send(static_cast<uint16_t>(p.id + 1), std::vector<uint8_t>(reply.begin(), reply.end()));
  };
  // events is a Lua global on purpose: later RunChunk calls read it, which a local of this chunk
  // would not allow. The raw string leaves \0 for Lua to interpret, so the body sent has a zero
  // byte in the middle. The send sits inside the connect callback, so it also checks that slot 1
  // can be used from there.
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
  // Must stop the test on failure: with fewer than two events, events[2] would be nil and the
  // std::get<std::string> below would throw.
  ASSERT_TRUE(done);
  EXPECT_TRUE(keyedWhenConnected);  // the callback came after the server had sent its key
  const auto r = state.RunChunk("return events[1], events[2], ConnectionHub.Instance == ConnectionHub.Instance");
  EXPECT_EQ(std::get<std::string>(r[0]), "connected");
  // The explicit length keeps the text after the zero byte: 4 for "301=", 5 for "echo:" and 9 for
  // the body make 18. Without it the string would end at "ping".
  EXPECT_EQ(std::get<std::string>(r[1]), std::string("301=echo:ping\0pong", 18));
  EXPECT_EQ(std::get<bool>(r[2]), true);
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].body, std::vector<uint8_t>({'p', 'i', 'n', 'g', 0, 'p', 'o', 'n', 'g'}));
}

TEST_F(HubScriptTest, ErrorsReachTheScript) {
  state.RunChunk(R"(GameObject.New("network"):AddComponent("ConnectionHub"))");
  // The pcall results come back in order, so ok3 is r[4]. ResolveHost stands in the middle of the
  // return list, where Lua keeps exactly one of its values, so tostring(hub) stays at r[6].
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
  // The .invalid domain is reserved and never resolves, so this lookup fails on any network. The
  // error has to name the host.
  EXPECT_NE(std::get<std::string>(r[3]).find("no-such-host.invalid"), std::string::npos);
  // Sending on a slot that was never connected is not an error for the script.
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
  // Only the player is stepped here, so the second status comes from the client side noticing the
  // close.
  ASSERT_TRUE(nettest::RunUntil([&] { player.Step(); }, [&] { return count() >= 2; }));
  const auto r = state.RunChunk("return status[1], status[2]");
  EXPECT_EQ(std::get<std::string>(r[0]), "true");
  EXPECT_EQ(std::get<std::string>(r[1]), "false");
}


// A script hears of every way its connection is lost, on each slot: slots 1 and 2 as
// onConnected(false), slot 3 as onStatus(false).
enum class Loss { PeerClose, RefusedFrame, ConnectGivesUp, UnusableKeyReply };
// name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct LossCase {
  int slot;
  Loss loss;
  const char* name;
};

class ScriptHearsLoss : public HubScriptTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ScriptHearsLoss, AsItsCallbackWithFalse) {
  const LossCase c = GetParam();
  nettest::TestGameServer server(c.slot != 3);
  // True for the losses that hit a connection already up, where the script hears "true" first. In
  // the other two cases "false" is the only event.
  const bool connects = c.loss == Loss::PeerClose || c.loss == Loss::RefusedFrame;
  if (c.loss == Loss::UnusableKeyReply)
    server.nextSessionKey = [] { return std::vector<uint8_t>(16, 0); };  // decrypts to one byte
  // For ConnectGivesUp the script is pointed at a port other than the server's. The server object
  // still exists and is pumped, but plays no part.
  const int port = c.loss == Loss::ConnectGivesUp ? nettest::UnusedLoopbackPort() : server.EndPoint().Port;
  state.RunChunk(R"(
    GameObject.New("network"):AddComponent("ConnectionHub")
    events = {}
    ConnectionHub.Instance:ConnectSlot)" + std::to_string(c.slot) + R"(("127.0.0.1", )" + std::to_string(port) + R"(,
      function(up) table.insert(events, tostring(up)) end,
      function(id, body) table.insert(events, "packet " .. id) end)
  )");
  auto count = [&] { return std::get<double>(state.RunChunk("return #events")[0]); };
  auto step = [&] {
    player.Step();
    server.Pump();
  };
  if (connects) {
    // The loss is caused only after the script has heard "true"; closing earlier could turn the
    // case into a failed connect.
    ASSERT_TRUE(nettest::RunUntil(step, [&] { return count() >= 1; }));
    if (c.loss == Loss::PeerClose)
      server.CloseClient();
    else
      server.SendRaw({0x61, 0xEA, 0x05, 0x00});  // announces a body of 60001 bytes
  }
  ASSERT_TRUE(nettest::RunUntil(step, [&] { return count() >= (connects ? 2 : 1); }, std::chrono::milliseconds(8000)));
  // Five more rounds give a repeated "false" or a stray packet the chance to show up in events.
  for (int i = 0; i < 5; ++i) step();  // and nothing after it
  const auto r = state.RunChunk("return table.concat(events, ',')");
  // Comparing the whole joined list checks order and count as well as content: "true,false,false"
  // would fail.
  EXPECT_EQ(std::get<std::string>(r[0]), connects ? "true,false" : "false");
}

// Eleven of the twelve slot and loss pairs: slot 3 has no UnusableKeyReply case.
INSTANTIATE_TEST_SUITE_P(
    Slots, ScriptHearsLoss,
    ::testing::Values(LossCase{1, Loss::PeerClose, "Slot1PeerClose"}, LossCase{2, Loss::PeerClose, "Slot2PeerClose"},
                      LossCase{3, Loss::PeerClose, "Slot3PeerClose"},
                      LossCase{1, Loss::RefusedFrame, "Slot1RefusedFrame"},
                      LossCase{2, Loss::RefusedFrame, "Slot2RefusedFrame"},
                      LossCase{3, Loss::RefusedFrame, "Slot3RefusedFrame"},
                      LossCase{1, Loss::ConnectGivesUp, "Slot1ConnectGivesUp"},
                      LossCase{2, Loss::ConnectGivesUp, "Slot2ConnectGivesUp"},
                      LossCase{3, Loss::ConnectGivesUp, "Slot3ConnectGivesUp"},
                      LossCase{1, Loss::UnusableKeyReply, "Slot1UnusableKeyReply"},
                      LossCase{2, Loss::UnusableKeyReply, "Slot2UnusableKeyReply"}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// Ids the header cannot hold and bodies a receiver refuses are Lua errors at the call.
TEST_F(HubScriptTest, SendLimitsAreErrorsAtTheCall) {
  state.RunChunk(R"(GameObject.New("network"):AddComponent("ConnectionHub"))");
  // No slot is connected, so the limits are shown to be checked by the send call itself. Each slot
  // gets one bad argument, and ok4 tries the largest accepted pair, id 65535 with a body of 60000
  // bytes.
  const auto r = state.RunChunk(R"(
    local hub = ConnectionHub.Instance
    local ok1, e1 = pcall(function() hub:SendSlot1(70000, "x") end)
    local ok2, e2 = pcall(function() hub:SendSlot2(-1, "x") end)
    local ok3, e3 = pcall(function() hub:SendSlot3(1, string.rep("x", 60001)) end)
    local ok4 = pcall(function() hub:SendSlot1(65535, string.rep("x", 60000)) end)
    return ok1, e1, ok2, e2, ok3, e3, ok4
  )");
  EXPECT_EQ(std::get<bool>(r[0]), false);
  // Each message has to contain the offending value, here the id and further down the body's size,
  // so a script author can see what was refused.
  EXPECT_NE(std::get<std::string>(r[1]).find("70000"), std::string::npos);
  EXPECT_EQ(std::get<bool>(r[2]), false);
  EXPECT_NE(std::get<std::string>(r[3]).find("-1"), std::string::npos);
  EXPECT_EQ(std::get<bool>(r[4]), false);
  EXPECT_NE(std::get<std::string>(r[5]).find("60001"), std::string::npos);
  EXPECT_EQ(std::get<bool>(r[6]), true);
}

}  // namespace
