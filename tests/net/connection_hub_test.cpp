// ConnectionHub's slot rules and callbacks, over scripted sockets and against the test server.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/settings/HostSettings.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "net/ConnectionHub.h"
#include "tests/net/DemoKeys.h"
#include "tests/net/PacketFrames.h"
#include "tests/net/ScriptedSocket.h"
#include "tests/net/TestGameServer.h"

namespace {

using net::ConnectionHub;
using nettest::DemoKeys;
using nettest::Frames;
using nettest::ScriptedSocketFactory;
using nettest::SocketScript;

// Collects engine log lines.
struct LogLines : engine::ILogHandler {
  std::vector<std::string> lines;
  void LogMessage(engine::LogType, std::string_view m, const engine::Object*) override { lines.emplace_back(m); }
  void LogException(const std::exception& e, const engine::Object*) override { lines.emplace_back(e.what()); }
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Debug::SetLogHandler(log);
    hub = go->AddComponent<ConnectionHub>().get();
    hub->SetSocketFactory(&factory);
    hub->SetKeys(&keys);
    hub->UseHandshake = false;
  }
  void TearDown() override { engine::Debug::SetLogHandler(nullptr); }

  // Each slot's socket connects at once; the script for it is returned.
  std::shared_ptr<SocketScript> Next() { return factory.Queue(); }

  engine::Player player;
  std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
  engine::Ref<engine::GameObject> go = engine::GameObject::New("hub");
  ConnectionHub* hub = nullptr;
  ScriptedSocketFactory factory;
  net::RsaKeySet keys = DemoKeys();
  std::vector<std::string> calls;

  ConnectionHub::ConnectedCallback Connected(std::string name) {
    return [this, name](bool up) { calls.push_back(name + (up ? " connected" : " lost")); };
  }
  ConnectionHub::PacketCallback Packet(std::string name) {
    return [this, name](uint32_t id, const std::vector<uint8_t>&) { calls.push_back(name + " " + std::to_string(id)); };
  }
  ConnectionHub::StatusCallback Status(std::string name) {
    return [this, name](bool up) { calls.push_back(name + (up ? " up" : " down")); };
  }
};

TEST_F(HubTest, InstanceIsTheLatestHubAndDuplicatesAreLogged) {
  EXPECT_EQ(ConnectionHub::Instance(), hub);
  auto other = engine::GameObject::New("second");
  auto* second = other->AddComponent<ConnectionHub>().get();
  EXPECT_EQ(ConnectionHub::Instance(), second);
  ASSERT_FALSE(log->lines.empty());
  EXPECT_NE(log->lines.back().find("second hub"), std::string::npos);
  EXPECT_TRUE(second->UseHandshake);  // on from construction
}

TEST_F(HubTest, ConnectTwiceReplacesTheConnectionAndItsCallbacks) {
  auto first = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), Packet("a"));
  auto second = Next();
  first->reads.push_back(Frames({1}));
  hub->ConnectSlot1("127.0.0.1", 9001, Connected("b"), Packet("b"));
  EXPECT_TRUE(first->closed);
  second->reads.push_back(Frames({2}));
  player.Step();
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"b connected", "b 2"}));
  EXPECT_EQ(second->connectedTo->Port, 9001);
}

TEST_F(HubTest, ClosingFromOnPacketStillDeliversTheRestOfTheRead) {
  auto s = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), [this](uint32_t id, const std::vector<uint8_t>&) {
    calls.push_back("a " + std::to_string(id));
    if (id == 1) hub->CloseSlot1();
  });
  player.Step();
  s->reads.push_back(Frames({1, 2, 3}));
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"a connected", "a 1", "a 2", "a 3"}));
  EXPECT_EQ(hub->SlotConnection(1), nullptr);
  EXPECT_TRUE(s->closed);
  std::vector<uint8_t> body = {1};
  EXPECT_NO_THROW(hub->SendSlot1(5, body));  // an empty slot: nothing happens
}

TEST_F(HubTest, ReconnectingFromOnPacketDropsTheOldConnectionSafely) {
  auto old = Next();
  auto fresh = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), [this](uint32_t id, const std::vector<uint8_t>&) {
    calls.push_back("a " + std::to_string(id));
    // The running connection is replaced under its own update.
    hub->ConnectSlot1("127.0.0.1", 9001, Connected("b"), Packet("b"));
  });
  player.Step();
  old->reads.push_back(Frames({1, 2, 3}));
  fresh->reads.push_back(Frames({7}));
  player.Step();  // the old connection finishes its read without calling back again
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"a connected", "a 1", "b connected", "b 7"}));
  EXPECT_TRUE(old->closed);
  EXPECT_FALSE(fresh->closed);
}

TEST_F(HubTest, SlotThreeClosesOnRequestAfterTheFramesPackets) {
  auto s = Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("c"), [this](uint32_t id, const std::vector<uint8_t>&) {
    calls.push_back("c " + std::to_string(id));
    hub->RequestCloseSlot3();
  });
  player.Step();
  s->reads.push_back(Frames({1, 2}));
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"c up", "c 1", "c 2"}));
  EXPECT_EQ(hub->SlotConnection(3), nullptr);
  EXPECT_FALSE(hub->CloseRequested());
  EXPECT_TRUE(s->closed);

  auto again = Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("d"), Packet("d"));
  player.Step();
  EXPECT_EQ(calls.back(), "d up");
}

TEST_F(HubTest, ConnectAfterACloseRequestKeepsTheNewConnection) {
  Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("c"), Packet("c"));
  hub->RequestCloseSlot3();
  auto fresh = Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("d"), Packet("d"));
  EXPECT_FALSE(hub->CloseRequested());
  player.Step();
  ASSERT_NE(hub->SlotConnection(3), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"d up"}));
}

TEST_F(HubTest, SlotThreeHearsALostConnection) {
  auto s = Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("c"), Packet("c"));
  player.Step();
  s->reads.push_back({});  // the server closed its side
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"c up", "c down"}));

  auto reset = Next();
  hub->ConnectSlot3("127.0.0.1", 9000, Status("d"), Packet("d"));
  player.Step();
  reset->failed = true;  // a reset reaches the script the same way
  player.Step();
  EXPECT_EQ(calls.back(), "d down");
}

TEST_F(HubTest, SendBuildsTheKeyAndNeedsABody) {
  auto s = Next();
  hub->ConnectSlot2("127.0.0.1", 9000, Connected("a"), Packet("a"));
  EXPECT_THROW(hub->SendSlot2(1, std::nullopt), net::ConnectionHubError);
  EXPECT_THROW(hub->SendSlot3(1, std::nullopt), net::ConnectionHubError);  // also on an empty slot
  hub->SendSlot2(0x1234, std::vector<uint8_t>{1, 2, 3});
  hub->SendSlot2(0xFFFF, std::vector<uint8_t>{});
  player.Step();
  EXPECT_EQ(s->written, (std::vector<uint8_t>{3, 0, 0x34, 0x12, 1, 2, 3, 0, 0, 0xFF, 0xFF}));
}

// An id the 16-bit header cannot hold, or a body a receiver refuses, is an error at the call
// (on every slot, open or not); nothing is queued and the connection goes on.
TEST_F(HubTest, SendRefusesWhatTheHeaderOrTheReceiverCannotTake) {
  auto s = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), Packet("a"));
  player.Step();
  for (int64_t id : {int64_t{70000}, int64_t{65536}, int64_t{-1}, int64_t{1} << 40}) {
    EXPECT_THROW(hub->SendSlot1(id, std::vector<uint8_t>{1}), net::ConnectionHubError) << id;
    EXPECT_THROW(hub->SendSlot3(id, std::vector<uint8_t>{1}), net::ConnectionHubError) << id;
  }
  for (size_t size : {size_t{60001}, size_t{65532}, size_t{65533}}) {
    EXPECT_THROW(hub->SendSlot1(5, std::vector<uint8_t>(size, 1)), net::PacketTooLargeError) << size;
    EXPECT_THROW(hub->SendSlot2(5, std::vector<uint8_t>(size, 1)), net::PacketTooLargeError) << size;
  }
  EXPECT_EQ(hub->SlotConnection(1)->Stream().QueuedPackets(), 0u);
  hub->SendSlot1(5, std::vector<uint8_t>(60000, 1));
  player.Step();
  EXPECT_EQ(s->written.size(), 60004u);
  EXPECT_TRUE(hub->SlotConnection(1)->IsReady());
  EXPECT_EQ(calls, (std::vector<std::string>{"a connected"}));
}

// Slots 1 and 2 hear of a lost connection as slot 3 does: peer close, reset, a frame the
// receiver refuses, a connect that gives up.
TEST_F(HubTest, KeyedSlotsHearALostConnection) {
  auto closedByPeer = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), Packet("a"));
  auto reset = Next();
  hub->ConnectSlot2("127.0.0.1", 9000, Connected("b"), Packet("b"));
  player.Step();
  closedByPeer->reads.push_back({});
  reset->failed = true;
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"a connected", "b connected", "a lost", "b lost"}));

  calls.clear();
  auto refusedFrame = Next();
  hub->ConnectSlot1("127.0.0.1", 9000, Connected("c"), Packet("c"));
  player.Step();
  refusedFrame->reads.push_back({0x61, 0xEA, 0x05, 0x00});  // a body of 60001 bytes announced
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"c connected", "c lost"}));

  // Closing the slot from the script is no loss to report.
  calls.clear();
  Next();
  hub->ConnectSlot2("127.0.0.1", 9000, Connected("d"), Packet("d"));
  player.Step();
  hub->CloseSlot2();
  player.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"d connected"}));
}

TEST_F(HubTest, HostResolution) {
  EXPECT_EQ(ConnectionHub::ResolveHost("10.1.2.3").ToString(), "10.1.2.3");
  EXPECT_EQ(ConnectionHub::ResolveHost("::1").Family(), net::AddressFamily::InterNetworkV6);
  EXPECT_THROW(ConnectionHub::ResolveHost("no-such-host.invalid"), net::HostResolutionError);
  EXPECT_THROW(ConnectionHub::ResolveHost(""), net::HostResolutionError);

  Next();
  hub->ConnectSlot1("::1", 9000, Connected("a"), Packet("a"));
  EXPECT_EQ(factory.families.back(), net::AddressFamily::InterNetworkV6);
  // A failed resolution closes the old connection and keeps the new callbacks.
  EXPECT_THROW(hub->ConnectSlot1("no-such-host.invalid", 9000, Connected("b"), Packet("b")), net::HostResolutionError);
  EXPECT_EQ(hub->SlotConnection(1), nullptr);
  EXPECT_TRUE(factory.used.back()->closed);
  EXPECT_THROW(hub->ConnectSlot3("no-such-host.invalid", 9000, Status("c"), Packet("c")), net::HostResolutionError);
  EXPECT_THROW(hub->ConnectSlot1("127.0.0.1", 70000, Connected("b"), Packet("b")), net::ConnectionHubError);
}

TEST_F(HubTest, DestroyingTheHubClosesEverySlot) {
  auto a = Next(), b = Next(), c = Next();
  hub->ConnectSlot1("127.0.0.1", 1, Connected("a"), Packet("a"));
  hub->ConnectSlot2("127.0.0.1", 2, Connected("b"), Packet("b"));
  hub->ConnectSlot3("127.0.0.1", 3, Status("c"), Packet("c"));
  player.Step();
  engine::Object::DestroyImmediate(go.get());
  EXPECT_TRUE(a->closed);
  EXPECT_TRUE(b->closed);
  EXPECT_TRUE(c->closed);
  EXPECT_EQ(ConnectionHub::Instance(), nullptr);
}

TEST_F(HubTest, KeyExchangeNeedsThePrimeSettings) {
  net::RsaKeySet none;
  hub->SetKeys(&none);
  hub->UseHandshake = true;
  core::HostSettings::Instance().Remove("rsaPrimeP");
  try {
    hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), Packet("a"));
    FAIL() << "no error";
  } catch (const core::MissingSettingError& e) {
    EXPECT_EQ(e.key(), "rsaPrimeP");
  }
  // Slot 3 never runs the key exchange.
  Next();
  EXPECT_NO_THROW(hub->ConnectSlot3("127.0.0.1", 9000, Status("c"), Packet("c")));
}

// A prime setting that holds a short prime behind leading zeros is one error naming the
// setting, where the keys are first needed; nothing connects.
TEST_F(HubTest, AShortPrimeSettingIsAnErrorNamingIt) {
  net::RsaKeySet none;
  hub->SetKeys(&none);
  hub->UseHandshake = true;
  auto& settings = core::HostSettings::Instance();
  const auto q = settings.Get("rsaPrimeQ");
  settings.Set("rsaPrimeP", std::string(127, '0') + "D");
  if (!q) settings.Set("rsaPrimeQ", std::string(127, '0') + "B");
  try {
    hub->ConnectSlot1("127.0.0.1", 9000, Connected("a"), Packet("a"));
    FAIL() << "no error";
  } catch (const net::RsaKeyError& e) {
    EXPECT_NE(std::string(e.what()).find("rsaPrimeP"), std::string::npos) << e.what();
  }
  EXPECT_EQ(hub->SlotConnection(1), nullptr);
  EXPECT_FALSE(none.HasPrimes());
  settings.Remove("rsaPrimeP");
}

// Against the test server: the connect callback waits for the key reply and comes again after
// every re-keying; slot 3 reports as soon as its socket connects.
TEST_F(HubTest, KeyedSlotAgainstTheTestServer) {
  hub->SetSocketFactory(nullptr);
  hub->UseHandshake = true;
  nettest::TestGameServer server;
  nettest::TestGameServer plain(false);
  server.onPacket = [](nettest::TestGameServer& s, const nettest::PeerPacket& p) { s.Send(p.id + 1, p.body); };
  std::vector<std::vector<uint8_t>> bodies;
  hub->ConnectSlot1("127.0.0.1", server.EndPoint().Port, Connected("a"),
                    [&](uint32_t id, const std::vector<uint8_t>& body) {
                      calls.push_back("a " + std::to_string(id));
                      bodies.push_back(body);
                    });
  hub->ConnectSlot3("127.0.0.1", plain.EndPoint().Port, Status("c"), Packet("c"));
  auto step = [&] {
    player.Step();
    server.Pump();
    plain.Pump();
  };
  ASSERT_TRUE(nettest::RunUntil(step, [&] { return calls.size() == 2; }));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c up"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a connected"), 1);
  EXPECT_TRUE(server.Keyed());
  hub->SendSlot1(40, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 'w', 'o', 'r', 'l', 'd'});
  ASSERT_TRUE(nettest::RunUntil(step, [&] { return !bodies.empty(); }));
  EXPECT_EQ(calls.back(), "a 41");
  EXPECT_EQ(bodies[0], (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 'w', 'o', 'r', 'l', 'd'}));
  server.Rekey();
  ASSERT_TRUE(nettest::RunUntil(step, [&] { return calls.back() == "a connected"; }));
}

}  // namespace
