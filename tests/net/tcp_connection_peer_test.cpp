// TcpConnection over real loopback sockets against the test game server, whose key exchange
// runs on OpenSSL's BN and whose cipher is its own.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/TcpConnection.h"
#include "tests/net/DemoKeys.h"
#include "tests/net/TestGameServer.h"

namespace {

using net::ConnectionConfig;
using net::ConnectionEventArgs;
using net::NetPacket;
using net::TcpConnection;
using nettest::DemoKeys;
using nettest::PeerPacket;
using nettest::RunUntil;
using nettest::TestGameServer;

// Runs client and server by turns from the test body. The counters and the packet list record what
// the connection raises, and the tests wait on them as their conditions.
class PeerTest : public ::testing::Test {
 protected:
  std::unique_ptr<TcpConnection> Make(TestGameServer& server, bool handshake) {
    auto c = std::make_unique<TcpConnection>(ConnectionConfig{server.EndPoint(), handshake}, net::PosixSocketFactory::Instance(),
                                             keys);
    c->Connected.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++connected; });
    c->Closed.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++closed; });
    c->Failed.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++failed; });
    // The packet is copied into the list, so it can be examined after the event is over.
    c->PacketReceived.Subscribe([this](TcpConnection&, ConnectionEventArgs& a) { packets.push_back(*a.Packet); });
    return c;
  }
  // Builds one step for RunUntil: the client updates, then the server pumps. The lambda holds
  // references, so both objects must outlive it.
  static auto Both(TcpConnection& c, TestGameServer& s) {
    return [&c, &s] {
      c.Update();
      s.Pump();
    };
  }

  net::RsaKeySet keys = DemoKeys();
  int connected = 0, closed = 0, failed = 0;
  std::vector<NetPacket> packets;
};

TEST_F(PeerTest, ConnectKeyExchangeSendAndEncipheredReply) {
  TestGameServer server;
  server.onPacket = [](TestGameServer& s, const PeerPacket& p) {
    // Replying with the body reversed under the next id keeps the answer distinct from a plain
    // echo of the request.
    std::vector<uint8_t> answer(p.body.rbegin(), p.body.rend());
    s.Send(static_cast<uint16_t>(p.id + 1), answer);
  };
  auto c = Make(server, true);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  EXPECT_TRUE(c->IsReady());
  EXPECT_EQ(server.HandshakeRequests(), 1);

  std::vector<uint8_t> body;
  // 21 bytes are two whole 8-byte XTEA blocks and 5 bytes over, so the tail that fills no block is
  // exercised too.
  for (int i = 0; i < 21; ++i) body.push_back(static_cast<uint8_t>(i * 3));
  // The copy has to be taken before Send, which overwrites body with the enciphered bytes.
  const std::vector<uint8_t> plain = body;
  c->Send(NetPacket::MakeKey(100, static_cast<uint32_t>(body.size())), body);
  EXPECT_NE(body, plain);  // enciphered in place
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return !packets.empty(); }));

  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].id, 100);
  EXPECT_EQ(server.Received()[0].body, plain);  // the server's own XTEA reads it back
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].Id(), 101u);
  EXPECT_EQ(packets[0].Body, std::vector<uint8_t>(plain.rbegin(), plain.rend()));
}

TEST_F(PeerTest, HandshakeBytesOnTheWire) {
  TestGameServer server;
  auto c = Make(server, true);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  const auto& raw = server.RawReceived();
  // 138 = 4 header bytes + 2 for the modulus length + 128 for the modulus + 4 for the exponent.
  ASSERT_GE(raw.size(), 138u);
  // Three little-endian 16-bit values: 0x0086 is the body length 134, 0x7FF8 the packet id and
  // 0x0080 the modulus length 128.
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 6), (std::vector<uint8_t>{0x86, 0x00, 0xF8, 0x7F, 0x80, 0x00}));
  const auto parts = keys.GetKeyParts();
  EXPECT_EQ(server.ClientModulus(), parts.Modulus);
  EXPECT_EQ(server.ClientExponent(), parts.Exponent);
  // The exponent takes bytes 134 to 137 of the stream, after the 4-byte header, the 2-byte length
  // and the 128-byte modulus.
  EXPECT_EQ(raw[137], parts.Exponent[0]);  // most significant exponent byte last
  EXPECT_GE(raw[137], 0x80);
}

TEST_F(PeerTest, RekeyRaisesConnectedAgainAndSwitchesTheCipher) {
  TestGameServer server;
  auto c = Make(server, true);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  const auto firstKey = server.SessionKey();
  server.Rekey();
  // The second Connected marks the change of key. Sending only after it makes sure that the body
  // goes out under the new cipher.
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 2; }));
  // If the keys were equal, the packet below would prove nothing about the switch.
  EXPECT_NE(server.SessionKey(), firstKey);
  std::vector<uint8_t> body(24, 0x5A);
  c->Send(NetPacket::MakeKey(7, 24), body);
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return !server.Received().empty(); }));
  // The expected bytes are built afresh because Send has enciphered body in place.
  EXPECT_EQ(server.Received()[0].body, std::vector<uint8_t>(24, 0x5A));
}

TEST_F(PeerTest, LargestBodyAndManySmallOnesOverRealSockets) {
  TestGameServer server;
  server.onPacket = [](TestGameServer& s, const PeerPacket& p) { s.Send(p.id, p.body); };
  auto c = Make(server, true);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  std::vector<uint8_t> big(60000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
  // Send works on this copy, so big stays plain for the comparison at the end.
  auto copy = big;
  c->Send(NetPacket::MakeKey(1, 60000), copy);
  // Ids 2 to 499 are 498 packets; with the large one that makes the 499 awaited below.
  for (uint16_t id = 2; id < 500; ++id) {
    std::vector<uint8_t> small = {static_cast<uint8_t>(id), 1, 2, 3, 4, 5, 6, 7, 8};
    c->Send(NetPacket::MakeKey(id, 9), small);
  }
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return packets.size() == 499; }));
  EXPECT_EQ(packets[0].Body, big);
  for (size_t i = 1; i < packets.size(); ++i) {
    // The packet at index i must carry id i + 1, which fails on a loss, a duplicate or a change of
    // order.
    ASSERT_EQ(packets[i].Id(), i + 1);
    // The first body byte is the low byte of the id, so both sides wrap alike: id 256 gives 0.
    EXPECT_EQ(packets[i].Body[0], static_cast<uint8_t>(i + 1));
  }
  EXPECT_FALSE(c->Stream().HasError());
}

TEST_F(PeerTest, WithoutKeyExchangeConnectedAsSoonAsTheSocketIs) {
  // Server and client must agree on leaving out the key exchange, so both are told so.
  TestGameServer server(false);
  auto c = Make(server, false);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8};
  c->Send(NetPacket::MakeKey(0x7FF8, 8), body);  // no key exchange: just a packet
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return !server.Received().empty(); }));
  EXPECT_EQ(server.Received()[0].body, body);
}

TEST_F(PeerTest, ServerCloseIsReportedOnce) {
  TestGameServer server;
  auto c = Make(server, true);
  c->Connect();
  ASSERT_TRUE(RunUntil(Both(*c, server), [&] { return connected == 1; }));
  server.Send(9, {1, 2, 3});
  server.CloseClient();
  // Only the client is updated here: the data and the close have already been issued on the
  // server's side.
  ASSERT_TRUE(RunUntil([&] { c->Update(); }, [&] { return closed == 1; }));
  EXPECT_EQ(packets.size(), 1u);  // what came before the close is delivered
  // An orderly close by the peer is raised through Closed and does not count as a failure.
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(c->HasSocket());
}

TEST_F(PeerTest, RefusedConnectGivesUpAfterItsAttempts) {
  // Nothing listens on this port, and the last argument allows 5 connect attempts. Failed is
  // expected once after them, not once for each.
  ConnectionConfig config{net::EndPoint{net::IpAddress::Loopback(), nettest::UnusedLoopbackPort()}, false, 5};
  TcpConnection c(config, net::PosixSocketFactory::Instance(), keys);
  c.Failed.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++failed; });
  c.Connect();
  ASSERT_TRUE(RunUntil([&] { c.Update(); }, [&] { return failed == 1; }));
  EXPECT_FALSE(c.HasSocket());
  EXPECT_FALSE(c.IsConnected());
}

}  // namespace
