// TcpConnection over a scripted socket: states, the key exchange bytes, re-keying, events and
// the failure paths.
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/TcpConnection.h"
#include "tests/net/DemoKeys.h"
#include "tests/net/PacketFrames.h"
#include "tests/net/RawRsa.h"
#include "tests/net/ScriptedSocket.h"

namespace {

using net::ConnectionConfig;
using net::ConnectionEventArgs;
using net::NetPacket;
using net::TcpConnection;
using nettest::DemoKeys;
using nettest::Frame;
using nettest::Frames;
using nettest::ScriptedSocketFactory;
using nettest::SocketScript;

// The server's half of the exchange, with OpenSSL: session^e mod n, big-endian.
std::vector<uint8_t> ServerReply(const net::RsaKeySet& keys, const std::vector<uint8_t>& session) {
  const auto parts = keys.GetKeyParts();
  // The session key is taken as one big-endian number, so a key that starts with a zero byte comes
  // out of the decryption shorter than 16 bytes.
  return nettest::RawRsa(session, parts.Exponent, parts.Modulus);
}

// Makes a different 16-byte key for each small seed: seed 1 gives 0x81 to 0x90. The first byte is
// never zero for the seeds used here, so the full length survives the RSA round trip.
std::vector<uint8_t> SessionKey(uint8_t seed) {
  std::vector<uint8_t> k(16);
  for (size_t i = 0; i < 16; ++i) k[i] = static_cast<uint8_t>(0x80 + seed + i);
  return k;
}

// Splits everything written so far into packets.
std::vector<NetPacket> WrittenPackets(const SocketScript& s) {
  std::vector<NetPacket> out;
  size_t at = 0;
  while (at + 4 <= s.written.size()) {
    // Both header fields are little-endian: 86 00 F8 7F gives length 134 and id 0x7FF8.
    const uint32_t len = s.written[at] | s.written[at + 1] << 8;
    const uint32_t id = s.written[at + 2] | s.written[at + 3] << 8;
    out.push_back({NetPacket::MakeKey(id, len), {s.written.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                                 s.written.begin() + static_cast<std::ptrdiff_t>(at + 4 + len)}});
    at += 4 + len;
  }
  return out;
}

// Counts the events and keeps copies of the packets. The handlers hold a pointer to this object,
// so it has to outlive the connection; as a fixture member it does, because the tests own their
// connections as locals.
struct Recorder {
  int connected = 0, closed = 0, failed = 0;
  std::vector<NetPacket> packets;
  void Attach(TcpConnection& c) {
    c.Connected.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++connected; });
    c.Closed.Subscribe([this](TcpConnection&, ConnectionEventArgs&) { ++closed; });
    c.Failed.Subscribe([this](TcpConnection&, ConnectionEventArgs& a) {
      ++failed;
      // A failure handler must still be given the stream, even though the connection is being torn
      // down.
      EXPECT_NE(a.Stream, nullptr);
    });
    c.PacketReceived.Subscribe([this](TcpConnection&, ConnectionEventArgs& a) { packets.push_back(*a.Packet); });
  }
};

class TcpConnectionTest : public ::testing::Test {
 protected:
  std::unique_ptr<TcpConnection> Make(bool handshake, int maxAttempts = ConnectionConfig::DefaultMaxConnectAttempts) {
    // script follows the latest Make. A test with two connections has to keep the first pointer
    // itself.
    script = factory.Queue();
    ConnectionConfig config{net::EndPoint{net::IpAddress::Loopback(), 9000}, handshake, maxAttempts};
    auto c = std::make_unique<TcpConnection>(config, factory, keys);
    // The recorder subscribes before any handler of the test, so it has already noted a packet
    // when a later subscriber throws or closes.
    recorder.Attach(*c);
    return c;
  }
  // Connects and answers the key request with `session`.
  void Key(TcpConnection& c, const std::vector<uint8_t>& session) {
    c.Connect();
    // The first Update completes the connect and sends the request; the reply is queued only after
    // that and is read by the second one.
    c.Update();
    script->reads.push_back(Frame(0x7FF9, ServerReply(keys, session)));
    c.Update();
  }

  net::RsaKeySet keys = DemoKeys();
  ScriptedSocketFactory factory;
  std::shared_ptr<SocketScript> script;
  Recorder recorder;
};

TEST_F(TcpConnectionTest, WithoutKeyExchangeConnectedOnceWhenWritable) {
  auto c = Make(false);
  EXPECT_FALSE(c->IsConnecting());
  // Update before Connect must not open anything by itself.
  c->Update();  // created: nothing
  EXPECT_EQ(script->connects, 0);
  c->Connect();
  EXPECT_TRUE(c->IsConnecting());
  EXPECT_EQ(script->connectedTo, c->Config().EndPoint);
  // A connect under way is finished when the socket becomes writable, so holding this back keeps
  // the connection in its connecting state.
  script->writable = false;
  c->Update();
  EXPECT_EQ(recorder.connected, 0);
  script->writable = true;
  c->Update();
  EXPECT_EQ(recorder.connected, 1);
  EXPECT_TRUE(c->IsConnected());
  EXPECT_FALSE(c->IsConnecting());
  EXPECT_TRUE(c->IsReady());
  // The socket is still writable here, but Connected marks the change of state and is not raised
  // again.
  c->Update();
  EXPECT_EQ(recorder.connected, 1);
  // One entry means that one socket was created, and its family comes from the IPv4 loopback
  // address.
  EXPECT_EQ(factory.families, (std::vector<net::AddressFamily>{net::AddressFamily::InterNetwork}));
}

TEST_F(TcpConnectionTest, PacketsSentWhileConnectingGoFirstInOrder) {
  auto c = Make(false);
  c->Connect();
  std::vector<uint8_t> a = {1, 2, 3}, b = {4};
  // The socket is not connected yet, so both packets wait in the queue until the Update below.
  c->Send(NetPacket::MakeKey(10, 3), a);
  c->Send(NetPacket::MakeKey(11, 1), b);
  c->Update();
  const auto sent = WrittenPackets(*script);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Id(), 10u);
  EXPECT_EQ(sent[0].Body, a);
  EXPECT_EQ(sent[1].Id(), 11u);
}

TEST_F(TcpConnectionTest, HandshakeRequestBytes) {
  auto c = Make(true);
  std::vector<uint8_t> early = {9, 9};
  c->Connect();
  // Queued before the key request exists, so it goes out ahead of the request and without a
  // cipher.
  c->Send(NetPacket::MakeKey(3, 2), early);
  c->Update();  // connects, queues the request and flushes in the same update
  EXPECT_EQ(recorder.connected, 0);  // only after the key reply
  EXPECT_FALSE(c->IsReady());
  const auto sent = WrittenPackets(*script);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Id(), 3u);
  EXPECT_EQ(sent[0].Body, early);  // unenciphered
  const NetPacket& request = sent[1];
  EXPECT_EQ(request.Id(), 0x7FF8u);
  // 2 bytes of modulus length + 128 of modulus + 4 of exponent.
  ASSERT_EQ(request.Body.size(), 134u);
  // The early packet takes 4 + 2 = 6 bytes, so the request header starts at index 6 and its id at
  // index 8.
  EXPECT_EQ(script->written[sent[0].Body.size() + 4], 0x86);  // header: length 134 ...
  EXPECT_EQ(script->written[sent[0].Body.size() + 6], 0xF8);  // ... id 0x7FF8, little-endian
  // 0x80 0x00 is the modulus length 128, little-endian.
  EXPECT_EQ(request.Body[0], 0x80);
  EXPECT_EQ(request.Body[1], 0x00);
  const auto parts = keys.GetKeyParts();
  // GetKeyParts gives big-endian arrays while the wire is little-endian, hence the reverse
  // iterators. The modulus fills body bytes 2 to 129 and the exponent 130 to 133.
  EXPECT_TRUE(std::equal(parts.Modulus.rbegin(), parts.Modulus.rend(), request.Body.begin() + 2));
  EXPECT_TRUE(std::equal(parts.Exponent.rbegin(), parts.Exponent.rend(), request.Body.begin() + 130));
  EXPECT_GE(request.Body.back(), 0x80);  // the exponent's top byte, sent last
}

TEST_F(TcpConnectionTest, FirstBytesAreTheRequestWhenNothingWasQueued) {
  auto c = Make(true);
  c->Connect();
  c->Update();
  ASSERT_GE(script->written.size(), 4u);
  // With an empty queue the request header is at the very start of the stream: length 0x0086, id
  // 0x7FF8.
  EXPECT_EQ(std::vector<uint8_t>(script->written.begin(), script->written.begin() + 4),
            (std::vector<uint8_t>{0x86, 0x00, 0xF8, 0x7F}));
}

TEST_F(TcpConnectionTest, KeyReplyInstallsTheCipherAndRaisesConnected) {
  auto c = Make(true);
  const auto session = SessionKey(1);
  Key(*c, session);
  ASSERT_NE(c->Cipher(), nullptr);
  EXPECT_EQ(recorder.connected, 1);
  EXPECT_TRUE(c->IsReady());
  EXPECT_TRUE(recorder.packets.empty());  // the reply is not an application packet

  // Sending enciphers the caller's bytes in place; twice means twice.
  const net::PacketCipher expected(session);
  // Nine bytes are one 8-byte cipher block and one byte over.
  std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> once = body;
  net::PacketCipher::Encrypt(once, expected);
  std::vector<uint8_t> twice = once;
  net::PacketCipher::Encrypt(twice, expected);
  // Drops the handshake bytes, so that sent[0] below is the first application packet.
  script->written.clear();
  c->Send(NetPacket::MakeKey(20, 9), body);
  EXPECT_EQ(body, once);
  c->Send(NetPacket::MakeKey(20, 9), body);
  EXPECT_EQ(body, twice);
  c->Update();
  const auto sent = WrittenPackets(*script);
  ASSERT_EQ(sent.size(), 2u);
  // By now the caller's buffer holds the twice-enciphered bytes. The first packet still has the
  // once-enciphered ones, so Send must have taken its own copy before returning.
  EXPECT_EQ(sent[0].Body, once);
  EXPECT_EQ(sent[0].Length(), 9u);  // the header length is the plain length

  // Received bodies are deciphered before they are dispatched.
  std::vector<uint8_t> plain = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  std::vector<uint8_t> wire = plain;
  net::PacketCipher::Encrypt(wire, expected);
  script->reads.push_back(Frame(21, wire));
  c->Update();
  ASSERT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.packets[0].Body, plain);
}

TEST_F(TcpConnectionTest, SecondReplyIsDecipheredAndReKeys) {
  auto c = Make(true);
  Key(*c, SessionKey(1));
  const net::PacketCipher first(SessionKey(1));
  std::vector<uint8_t> reply = ServerReply(keys, SessionKey(2));
  // Once a cipher is in place, incoming bodies are deciphered before they are looked at, key
  // replies included. The RSA result therefore has to be wrapped in the current cipher.
  net::PacketCipher::Encrypt(reply, first);
  script->reads.push_back(Frame(0x7FF9, reply));
  c->Update();
  EXPECT_EQ(recorder.connected, 2);
  std::vector<uint8_t> probe(8, 0x55), viaConnection = probe;
  // The same probe enciphered directly under key 2 is the reference: Send matches it only if the
  // connection has really changed ciphers.
  net::PacketCipher::Encrypt(probe, net::PacketCipher(SessionKey(2)));
  c->Send(NetPacket::MakeKey(1, 8), viaConnection);
  EXPECT_EQ(viaConnection, probe);
}

// A first key reply that yields no key fails the connection: unkeyed, nothing could ever be
// exchanged on it. The rest of the read is not handed on.
struct BadReply {
  const char* name;
  // A function and not a byte array, because a reply depends on the key set, which exists only
  // once the fixture has been built.
  std::function<std::vector<uint8_t>(const net::RsaKeySet&)> body;
};

class UnusableKeyReply : public TcpConnectionTest, public ::testing::WithParamInterface<BadReply> {};

TEST_P(UnusableKeyReply, FailsTheConnection) {
  auto c = Make(true);
  c->Connect();
  c->Update();
  std::vector<uint8_t> read = Frame(0x7FF9, GetParam().body(keys));
  // A good reply follows the bad one in the same read. If the connection went on parsing after the
  // failure, it would accept this one and raise Connected.
  const auto after = Frame(0x7FF9, ServerReply(keys, SessionKey(1)));
  read.insert(read.end(), after.begin(), after.end());
  script->reads.push_back(read);
  ::testing::internal::CaptureStdout();
  c->Update();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(recorder.failed, 1);
  EXPECT_EQ(recorder.connected, 0);
  // No half-made cipher may stay behind after the failure.
  EXPECT_EQ(c->Cipher(), nullptr);
  EXPECT_FALSE(c->HasSocket());
  EXPECT_FALSE(c->IsConnected());
}

std::vector<uint8_t> ShortKeyReply(const net::RsaKeySet& keys) {
  auto k = SessionKey(1);
  k[0] = 0;  // decrypts to 15 bytes
  return ServerReply(keys, k);
}

// The valid reply plus the modulus: it reduces to the right key, but no server made it.
std::vector<uint8_t> ReplyPlusModulus(const net::RsaKeySet& keys) {
  const auto parts = keys.GetKeyParts();
  const auto reply = ServerReply(keys, SessionKey(1));
  BIGNUM* a = BN_bin2bn(reply.data(), static_cast<int>(reply.size()), nullptr);
  BIGNUM* n = BN_bin2bn(parts.Modulus.data(), static_cast<int>(parts.Modulus.size()), nullptr);
  // Adding n leaves the residue as it was: with n = 33 and a reply of 4, the sum 37 is again 4
  // modulo 33. Decryption alone cannot tell them apart, so only a check that the reply is below n
  // refuses it.
  BN_add(a, a, n);
  // The sum may need one byte more than the modulus, so the size is taken from the number itself.
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(a)));
  BN_bn2bin(a, out.data());
  BN_free(a);
  BN_free(n);
  return out;
}

// Covers wrong key lengths on both sides of 16, values at and above the modulus, and input too
// long to convert. The last lambda turns each name into part of the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnusableKeyReply,
    ::testing::Values(BadReply{"Empty", [](const net::RsaKeySet&) { return std::vector<uint8_t>{}; }},
                      BadReply{"FifteenBytes", ShortKeyReply},
                      BadReply{"SeventeenBytes",
                               [](const net::RsaKeySet& k) { return ServerReply(k, std::vector<uint8_t>(17, 0x44)); }},
                      BadReply{"ModulusItself", [](const net::RsaKeySet& k) { return k.GetKeyParts().Modulus; }},
                      BadReply{"NotBelowTheModulus", ReplyPlusModulus},
                      BadReply{"TooLongForANumber", [](const net::RsaKeySet&) { return std::vector<uint8_t>(281, 1); }}),
    [](const ::testing::TestParamInfo<BadReply>& info) { return std::string(info.param.name); });

TEST_F(TcpConnectionTest, BadReKeyKeepsTheCipherInUse) {
  auto c = Make(true);
  Key(*c, SessionKey(3));
  // Kept as a pointer so that the check below can tell whether the very same cipher object is
  // still in use, not just an equal one.
  const net::PacketCipher* keyed = c->Cipher();
  ASSERT_NE(keyed, nullptr);
  std::vector<uint8_t> bad = ShortKeyReply(keys);
  // Enciphered properly under the current key, so the reply passes the cipher and the RSA step and
  // fails only because it gives 15 bytes and not 16.
  net::PacketCipher::Encrypt(bad, *keyed);
  script->reads.push_back(Frame(0x7FF9, bad));
  ::testing::internal::CaptureStdout();
  c->Update();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("16 bytes"), std::string::npos);  // the key-length message, logged
  // Unlike a bad first reply, this one leaves a working key, so the connection carries on with it.
  EXPECT_EQ(c->Cipher(), keyed);
  EXPECT_EQ(recorder.connected, 1);
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_TRUE(c->HasSocket());
}

// What a server sends before the key reply cannot have been enciphered for this connection:
// it is dropped, never handed on as it came; what follows the reply arrives deciphered.
TEST_F(TcpConnectionTest, PacketsBeforeTheKeyReplyAreDropped) {
  auto c = Make(true);
  c->Connect();
  c->Update();
  // Length 1, id 0x012C = 300 and the single body byte 0x78, arriving in a read of its own before
  // the reply.
  script->reads.push_back({0x01, 0x00, 0x2c, 0x01, 0x78});
  c->Update();
  EXPECT_TRUE(recorder.packets.empty());
  // An early packet is dropped without being treated as an error.
  EXPECT_TRUE(c->HasSocket());
  const auto session = SessionKey(1);
  // Id 301 comes before the reply within one read, and 302 after it. The cipher has to take effect
  // between two packets of the same read, not at the next Update.
  std::vector<uint8_t> read = Frame(301, {0x79});
  const auto reply = Frame(0x7FF9, ServerReply(keys, session));
  read.insert(read.end(), reply.begin(), reply.end());
  std::vector<uint8_t> wire = {1, 2, 3, 4, 5, 6, 7, 8};
  net::PacketCipher::Encrypt(wire, net::PacketCipher(session));
  const auto keyed = Frame(302, wire);
  read.insert(read.end(), keyed.begin(), keyed.end());
  script->reads.push_back(read);
  c->Update();
  EXPECT_EQ(recorder.connected, 1);
  ASSERT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.packets[0].Id(), 302u);
  EXPECT_EQ(recorder.packets[0].Body, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A subscriber that closes the keyed connection inside a read still gets the rest of that
// read deciphered.
TEST_F(TcpConnectionTest, CloseInsideAKeyedReadKeepsDeciphering) {
  auto c = Make(true);
  const auto session = SessionKey(1);
  Key(*c, session);
  c->PacketReceived.Subscribe([](TcpConnection& sender, ConnectionEventArgs& a) {
    // Closes while packet 2 of the same read is still waiting to be dispatched.
    if (a.Packet->Id() == 1) sender.Close();
  });
  std::vector<uint8_t> read;
  for (uint16_t id = 1; id <= 2; ++id) {
    std::vector<uint8_t> body(8, static_cast<uint8_t>(id));
    // Each body is enciphered from the start with the session key, since no cipher state carries
    // over between packets.
    net::PacketCipher::Encrypt(body, net::PacketCipher(session));
    const auto f = Frame(id, body);
    read.insert(read.end(), f.begin(), f.end());
  }
  script->reads.push_back(read);
  c->Update();
  ASSERT_EQ(recorder.packets.size(), 2u);
  // Had Close taken the key away from the running read, this body would arrive still enciphered.
  EXPECT_EQ(recorder.packets[1].Body, std::vector<uint8_t>(8, 2));
}

// A body a receiver would refuse is refused at the call, before it is enciphered or queued;
// the connection goes on.
TEST_F(TcpConnectionTest, OversizeBodyIsRefusedAtSend) {
  auto c = Make(true);
  Key(*c, SessionKey(1));
  // 60001 is the first size above the limit. 65532 and 65533 with the 4-byte header make 65536 and
  // 65537, just beyond 16 bits, and 70000 does not fit a 16-bit length at all.
  for (size_t size : {size_t{60001}, size_t{65532}, size_t{65533}, size_t{70000}}) {
    std::vector<uint8_t> body(size, 7);
    EXPECT_THROW(c->Send(NetPacket::MakeKey(9, static_cast<uint32_t>(size)), body), net::PacketTooLargeError) << size;
    // An untouched body shows that the size is checked before the in-place enciphering, so the
    // caller still has its plain data after the exception.
    EXPECT_EQ(body, std::vector<uint8_t>(size, 7));
    EXPECT_EQ(c->Stream().QueuedPackets(), 0u);
  }
  script->written.clear();
  // Exactly 60000 is still allowed, and the refusals before it have left the connection usable.
  std::vector<uint8_t> largest(60000, 1);
  c->Send(NetPacket::MakeKey(9, 60000), largest);
  c->Update();
  EXPECT_EQ(WrittenPackets(*script).size(), 1u);
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_TRUE(c->IsReady());
}

TEST_F(TcpConnectionTest, ReplyIdWithoutKeyExchangeIsAnOrdinaryPacket) {
  auto c = Make(false);
  c->Connect();
  c->Update();
  // Without the key exchange this id has no special meaning, so the body is handed on and not
  // decrypted.
  script->reads.push_back(Frame(0x7FF9, {1, 2, 3}));
  c->Update();
  ASSERT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.packets[0].Id(), 0x7FF9u);
}

TEST_F(TcpConnectionTest, TwoConnectionsShareOneKeyPair) {
  auto a = Make(true);
  a->Connect();
  a->Update();
  // The next Make points script at another socket.
  const auto firstScript = script;
  auto b = Make(true);
  b->Connect();
  b->Update();
  // The request body consists of the modulus and the exponent, so equal bodies mean that the
  // second connection did not generate a new exponent in the shared key set.
  EXPECT_EQ(WrittenPackets(*firstScript)[0].Body, WrittenPackets(*script)[0].Body);
}

TEST_F(TcpConnectionTest, FramingErrorFailsInTheSameUpdate) {
  auto c = Make(false);
  c->Connect();
  c->Update();
  std::vector<uint8_t> read = Frame(5, {1});
  // 61 EA is the length 0xEA61 = 60001, one above the largest body. The header alone is enough to
  // fail, with no body bytes following.
  read.insert(read.end(), {0x61, 0xEA, 0x06, 0x00});
  script->reads.push_back(read);
  c->Update();
  EXPECT_EQ(recorder.packets.size(), 1u);  // parsed before the bad header, still dispatched
  EXPECT_EQ(recorder.failed, 1);
  EXPECT_FALSE(c->HasSocket());
  EXPECT_FALSE(c->IsConnected());
  EXPECT_TRUE(script->closed);
  c->Update();  // closed: nothing
  EXPECT_EQ(recorder.failed, 1);
}

TEST_F(TcpConnectionTest, SocketErrorWhileConnectedFails) {
  auto c = Make(true);
  Key(*c, SessionKey(1));
  // An error on an established connection fails it at once; the connect attempts are not used
  // here.
  script->failed = true;
  c->Update();
  EXPECT_EQ(recorder.failed, 1);
  EXPECT_EQ(c->Cipher(), nullptr);
  // One shutdown and one close: the teardown must not run twice on the same socket.
  EXPECT_EQ(script->shutdowns, 1);
  EXPECT_EQ(script->closes, 1);
}

TEST_F(TcpConnectionTest, PeerCloseIsReportedThroughClosed) {
  auto c = Make(false);
  c->Connect();
  c->Update();
  script->reads.push_back(Frame(8, {1, 2}));
  // An empty read stands for the end of the stream. Each Update takes one read, so the packet and
  // the close need two.
  script->reads.push_back({});
  c->Update();  // the packet
  c->Update();  // the end of stream
  EXPECT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.closed, 1);
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_FALSE(c->HasSocket());
}

// Every retry of a refused connect is made on a new socket; the one before is closed.
TEST_F(TcpConnectionTest, RefusedConnectRetriesEachFrameThenFails) {
  auto c = Make(false, 4);
  c->Connect();
  auto first = script;
  // Makes the first poll of this socket report an error, which is how a refused connect shows
  // itself after Connect has returned.
  first->errorPolls = {true};
  for (int i = 0; i < 3; ++i) factory.Queue()->errorPolls = {true};
  // Each Update finds the current socket refused, closes it and starts the next one. After three
  // of them the fourth and last attempt is pending.
  c->Update();
  c->Update();
  c->Update();
  ASSERT_EQ(factory.used.size(), 4u);  // the first connect and three restarts, each on its own socket
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(factory.used[i]->connects, 1) << i;
    EXPECT_TRUE(factory.used[i]->closed) << i;
  }
  EXPECT_EQ(factory.used[3]->connects, 1);
  EXPECT_FALSE(factory.used[3]->closed);
  EXPECT_TRUE(c->IsConnecting());
  EXPECT_EQ(recorder.failed, 0);
  // The fourth refusal uses up the limit of 4, so Failed is raised and no fifth socket is made.
  c->Update();
  EXPECT_EQ(recorder.failed, 1);
  EXPECT_FALSE(c->HasSocket());
  EXPECT_EQ(factory.used.size(), 4u);

  // A success in between resets the count.
  auto d = Make(false, 2);
  d->Connect();
  script->errorPolls = {true};
  d->Update();
  d->Update();
  EXPECT_TRUE(d->IsConnected());
}

// Failed attempts, then a connect, then a reconnect against a refusing server: the reconnect
// gets the full number of attempts again.
TEST_F(TcpConnectionTest, ReconnectGetsTheFullNumberOfAttempts) {
  auto c = Make(false, 3);
  c->Connect();
  script->errorPolls = {true};
  // With the first script this makes two refusals, leaving one of the 3 attempts for the connect
  // that succeeds.
  factory.Queue()->errorPolls = {true};
  c->Update();
  c->Update();  // two failed attempts
  c->Update();  // the third socket connects
  ASSERT_TRUE(c->IsConnected());
  // Queued before Reconnect, which already takes a new socket.
  for (int i = 0; i < 3; ++i) factory.Queue()->errorPolls = {true};
  c->Reconnect();
  EXPECT_FALSE(c->IsConnected());
  c->Update();
  c->Update();
  // Two refusals after the reconnect are not final. Had the two earlier ones still counted, the
  // first would have reached the limit of 3.
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_TRUE(c->IsConnecting());
  c->Update();
  EXPECT_EQ(recorder.failed, 1);
}

TEST_F(TcpConnectionTest, ConnectErrors) {
  {
    auto c = Make(false);
    // A refusal reported by the connect call itself does not throw; the connection stays in its
    // connecting state and goes through the same retry path as a later one.
    script->connectErrors = {ECONNREFUSED};
    EXPECT_NO_THROW(c->Connect());  // a socket error: the poll decides
    EXPECT_TRUE(c->IsConnecting());
  }
  {
    auto c = Make(false);
    // Two failures and then a success on the third call, all within a single Connect.
    script->connectErrors = {EBADF, EBADF};
    EXPECT_NO_THROW(c->Connect());  // retried at once
    EXPECT_EQ(script->connects, 3);
  }
  {
    auto c = Make(false);
    // Four errors are offered but only three calls are made, so the fourth entry shows where the
    // retrying stops.
    script->connectErrors = {EBADF, EBADF, EBADF, EBADF};
    EXPECT_THROW(c->Connect(), net::SocketClosedError);  // bounded
    EXPECT_EQ(script->connects, 3);
  }
  {
    auto c = Make(false);
    // An invalid argument would not improve by trying again, so it is thrown to the caller.
    script->connectErrors = {EINVAL};
    EXPECT_THROW(c->Connect(), net::SocketArgumentError);
  }
  {
    auto c = Make(false);
    c->Close();
    EXPECT_THROW(c->Connect(), net::SocketClosedError);  // a closed connection is not reused
  }
}

TEST_F(TcpConnectionTest, SubscriberFaultsAndClosesInsideTheLoop) {
  auto c = Make(false);
  int seen = 0;
  c->PacketReceived.Subscribe([&](TcpConnection& sender, ConnectionEventArgs& a) {
    ++seen;
    // The exception is caught and logged by the raise, so neither the remaining packets nor the
    // Update is lost.
    if (a.Packet->Id() == 1) throw std::runtime_error("subscriber fault");
    if (a.Packet->Id() == 2) sender.Close();
  });
  c->Connect();
  c->Update();
  // All three packets come in one read, so packet 3 has already arrived when packet 2 closes the
  // connection.
  script->reads.push_back(Frames({1, 2, 3}));
  ::testing::internal::CaptureStdout();
  c->Update();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("subscriber fault"), std::string::npos);
  EXPECT_EQ(seen, 3);  // packet 3 still arrives after the close from packet 2
  EXPECT_EQ(recorder.packets.size(), 3u);  // subscribed before the faulty one
  EXPECT_FALSE(c->HasSocket());
  // Closed reports a close by the peer; closing from our own side does not raise it.
  EXPECT_EQ(recorder.closed, 0);
}

TEST_F(TcpConnectionTest, EventListsChangeSafelyWhileRaised) {
  auto c = Make(false);
  int a = 0, b = 0;
  // Declared before the first handler, which captures it by reference: the value is filled in only
  // when the second handler subscribes, before anything is raised.
  int tokenB = 0;
  c->Connected.Subscribe([&](TcpConnection& sender, ConnectionEventArgs&) {
    ++a;
    sender.Connected.Unsubscribe(tokenB);
  });
  tokenB = c->Connected.Subscribe([&](TcpConnection&, ConnectionEventArgs&) { ++b; });
  c->Connect();
  c->Update();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);  // the raise walks the list it started with
  EXPECT_EQ(recorder.connected, 1);
}

TEST_F(TcpConnectionTest, KeyExchangeNeedsThePrimes) {
  net::RsaKeySet none;
  ConnectionConfig config{net::EndPoint{net::IpAddress::Loopback(), 1}, true};
  // The missing primes are reported by the constructor, before any connect is tried.
  EXPECT_THROW(TcpConnection(config, factory, none), net::RsaKeyError);
  // The same empty key set is accepted when no key exchange is asked for.
  config.UseHandshake = false;
  EXPECT_NO_THROW(TcpConnection(config, factory, none));
}

}  // namespace
