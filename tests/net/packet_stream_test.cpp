// PacketStream framing over a scripted socket, and the 4-byte header codec.
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <vector>

#include "net/BigEndianBytes.h"
#include "net/PacketHeaderCodec.h"
#include "net/PacketStream.h"
#include "tests/net/PacketFrames.h"
#include "tests/net/ScriptedSocket.h"

namespace {

using net::NetPacket;
using net::PacketStream;
using nettest::Frame;
using nettest::ScriptedSocket;
using nettest::SocketScript;

std::vector<uint8_t> Body(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

struct Fixture {
  std::shared_ptr<SocketScript> script = std::make_shared<SocketScript>();
  ScriptedSocket socket{script};
  PacketStream stream{&socket};
  Fixture() { script->connectedTo = script->remote; }

  // Feeds `bytes` in reads of `chunk` bytes and collects every delivered packet.
  std::vector<NetPacket> Feed(const std::vector<uint8_t>& bytes, size_t chunk) {
    for (size_t at = 0; at < bytes.size(); at += chunk)
      script->reads.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + chunk)));
    std::vector<NetPacket> got;
    while (!script->reads.empty()) {
      stream.Receive();
      for (auto& p : stream.ReceivedPackets()) got.push_back(std::move(p));
      stream.ReceivedPackets().clear();
    }
    return got;
  }
};

void ExpectPackets(const std::vector<NetPacket>& got, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& want,
                   const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Id(), want[i].first) << what << " packet " << i;
    EXPECT_EQ(got[i].Length(), want[i].second.size()) << what << " packet " << i;
    EXPECT_EQ(got[i].Body, want[i].second) << what << " packet " << i;
  }
}

TEST(DefaultHeaderCodec, WritesAndParsesLittleEndian) {
  const net::DefaultHeaderCodec codec;
  EXPECT_EQ(codec.HeaderLength(), 4);
  const int64_t key = NetPacket::MakeKey(0x0102, 0x0304);
  EXPECT_EQ(codec.WriteHeader(key), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}));
  const std::vector<uint8_t> bytes = {9, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(codec.ParseHeader(bytes, 1), key);
  // Only the low 16 bits of length and id reach the header; parsed keys are never negative.
  EXPECT_EQ(codec.WriteHeader(NetPacket::MakeKey(0x12345, 0x1FFFF)), (std::vector<uint8_t>{0xFF, 0xFF, 0x45, 0x23}));
  EXPECT_EQ(codec.ParseHeader(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, 0), NetPacket::MakeKey(0xFFFF, 0xFFFF));
  EXPECT_THROW(codec.ParseHeader(bytes, 2), net::ByteIndexError);
  std::vector<uint8_t> small(3);
  EXPECT_THROW(codec.WriteHeader(key, small), net::ByteIndexError);
  EXPECT_EQ(&net::HeaderCodecRegistry::Instance().Codec(), &net::HeaderCodecRegistry::Instance().Codec());
}

TEST(PacketStream, EverySplitGivesTheSamePackets) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> want;
  std::vector<uint8_t> wire;
  for (int i = 0; i < 30; ++i) {
    const uint16_t id = static_cast<uint16_t>(i % 7 == 3 ? 0 : 1 + i * 911);
    const auto body = Body(static_cast<size_t>((i * 13) % 29), static_cast<uint8_t>(i));
    const auto f = Frame(id, body);
    wire.insert(wire.end(), f.begin(), f.end());
    if (id != 0) want.emplace_back(id, body);  // id 0 is consumed, never delivered
  }
  for (size_t chunk = 1; chunk <= wire.size(); ++chunk) {
    Fixture f;
    ExpectPackets(f.Feed(wire, chunk), want, "chunk " + std::to_string(chunk));
    EXPECT_EQ(f.stream.ReceiveLength(), 0);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(PacketStream, LargestBodiesAtAnySplit) {
  const auto big = Body(60000, 1), small = Body(3, 2);
  std::vector<uint8_t> wire = Frame(7, big);
  for (auto& f : {Frame(8, small), Frame(9, big), Frame(10, {})}) wire.insert(wire.end(), f.begin(), f.end());
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> want = {{7, big}, {8, small}, {9, big}, {10, {}}};
  for (size_t chunk : {1ul, 2ul, 3ul, 5ul, 4093ul, 60003ul, 60004ul, 60005ul, 60011ul, 65535ul, 65536ul, 200000ul}) {
    Fixture f;
    ExpectPackets(f.Feed(wire, chunk), want, "chunk " + std::to_string(chunk));
    EXPECT_FALSE(f.stream.HasError());
  }
}

TEST(PacketStream, PartialHeaderAndPartialPacketWait) {
  Fixture f;
  const auto a = Frame(1, Body(10, 1)), b = Frame(2, Body(5, 2)), c = Frame(3, Body(20, 3));
  std::vector<uint8_t> read = a;
  read.insert(read.end(), b.begin(), b.end());
  read.insert(read.end(), c.begin(), c.begin() + 12);
  f.script->reads.push_back(read);
  f.stream.Receive();
  ASSERT_EQ(f.stream.ReceivedPackets().size(), 2u);
  EXPECT_EQ(f.stream.ReceivedPackets()[0].Id(), 1u);
  EXPECT_EQ(f.stream.ReceivedPackets()[1].Id(), 2u);
  EXPECT_EQ(f.stream.ReceiveLength(), 12);
  f.stream.ReceivedPackets().clear();
  f.script->reads.emplace_back(c.begin() + 12, c.end());
  f.stream.Receive();
  ASSERT_EQ(f.stream.ReceivedPackets().size(), 1u);
  EXPECT_EQ(f.stream.ReceivedPackets()[0].Body, Body(20, 3));

  for (size_t headerBytes = 1; headerBytes <= 3; ++headerBytes) {
    Fixture g;
    g.script->reads.emplace_back(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    g.stream.Receive();
    EXPECT_EQ(g.stream.ReceiveLength(), static_cast<int>(headerBytes));
    EXPECT_TRUE(g.stream.ReceivedPackets().empty());
    g.script->reads.emplace_back(a.begin() + static_cast<std::ptrdiff_t>(headerBytes), a.end());
    g.stream.Receive();
    EXPECT_EQ(g.stream.ReceivedPackets().size(), 1u);
  }
}

TEST(PacketStream, BodyLengthLimit) {
  {
    Fixture f;
    f.script->reads.push_back(Frame(4, Body(60000, 4)));
    f.stream.Receive();
    EXPECT_FALSE(f.stream.HasError());
    EXPECT_EQ(f.stream.ReceivedPackets().size(), 1u);
  }
  Fixture f;
  std::vector<uint8_t> read = Frame(5, {});  // an empty body is a packet too
  read.insert(read.end(), {0x61, 0xEA, 0x06, 0x00});  // 60,001 bytes announced
  read.insert(read.end(), 100, 0);
  f.script->reads.push_back(read);
  ::testing::internal::CaptureStdout();
  f.stream.Receive();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // warnings are formatted, not printed
  EXPECT_TRUE(f.stream.HasError());
  EXPECT_TRUE(f.script->closed);
  EXPECT_EQ(f.script->shutdowns, 1);
  EXPECT_EQ(f.stream.socket(), nullptr);
  EXPECT_EQ(f.stream.ReceiveLength(), 0);
  ASSERT_EQ(f.stream.ReceivedPackets().size(), 1u);  // parsed before the bad header
  EXPECT_EQ(f.stream.ReceivedPackets()[0].Id(), 5u);
  EXPECT_TRUE(f.stream.ReceivedPackets()[0].Body.empty());
}

TEST(PacketStream, ReadErrorsAndTheEndOfStream) {
  Fixture f;
  f.script->reads.push_back(std::vector<uint8_t>{1, 0});  // half a header is held...
  f.stream.Receive();
  EXPECT_EQ(f.stream.ReceiveLength(), 2);
  f.script->reads.push_back({});  // ...a zero-byte read keeps it and marks the peer's close
  f.stream.Receive();
  EXPECT_EQ(f.stream.ReceiveLength(), 2);
  EXPECT_TRUE(f.stream.PeerClosed());
  EXPECT_FALSE(f.stream.HasError());
  f.script->receiveError = ECONNRESET;
  f.stream.Receive();
  EXPECT_TRUE(f.stream.HasError());
  EXPECT_EQ(f.stream.ReceiveLength(), 0);
}

TEST(PacketStream, BatchingWaitsForTheWholeFillToBeWritten) {
  Fixture f;
  for (uint16_t id = 1; id <= 3; ++id) f.stream.Enqueue(NetPacket::MakeKey(id, 30000), Body(30000, static_cast<uint8_t>(id)));
  EXPECT_EQ(f.stream.QueuedBytes(), 90000);
  f.script->sendLimit = 25000;
  f.stream.Flush();
  EXPECT_EQ(f.script->sendSizes.front(), 60008u);  // two packets in the first fill
  EXPECT_EQ(f.stream.QueuedPackets(), 1u);
  EXPECT_EQ(f.stream.QueuedBytes(), 30000);
  EXPECT_EQ(f.stream.SendOffset(), 25000);
  f.stream.Flush();
  f.stream.Flush();
  EXPECT_EQ(f.script->sendSizes, (std::vector<size_t>{60008, 35008, 10008}));
  EXPECT_EQ(f.stream.SendLength(), 0);
  EXPECT_EQ(f.stream.SendOffset(), 0);
  EXPECT_EQ(f.stream.QueuedPackets(), 1u);  // consulted again only now
  f.script->sendLimit = 0;  // a full socket: nothing changes
  f.stream.Flush();
  EXPECT_EQ(f.stream.SendLength(), 30004);
  EXPECT_EQ(f.stream.SendOffset(), 0);
  f.script->sendLimit = SIZE_MAX;
  f.stream.Flush();
  std::vector<uint8_t> want;
  for (uint16_t id = 1; id <= 3; ++id) {
    const auto fr = Frame(id, Body(30000, static_cast<uint8_t>(id)));
    want.insert(want.end(), fr.begin(), fr.end());
  }
  EXPECT_EQ(f.script->written, want);
}

TEST(PacketStream, SmallPacketsShareOneWrite) {
  Fixture f;
  for (uint16_t id = 1; id <= 100; ++id) f.stream.Enqueue(NetPacket::MakeKey(id, 8), Body(8, 1));
  f.stream.Flush();
  EXPECT_EQ(f.script->sendSizes, (std::vector<size_t>{1200}));
}

TEST(PacketStream, SendBufferBoundary) {
  {
    Fixture f;
    f.stream.Enqueue(NetPacket::MakeKey(1, 65532), Body(65532, 1));
    f.stream.Flush();
    EXPECT_FALSE(f.stream.HasError());
    EXPECT_EQ(f.script->written.size(), 65536u);
  }
  Fixture f;
  f.stream.Enqueue(NetPacket::MakeKey(1, 65533), Body(65533, 1));
  f.stream.Enqueue(NetPacket::MakeKey(2, 1), Body(1, 1));
  f.stream.Flush();
  EXPECT_TRUE(f.stream.HasError());  // a send error, not a buffer overrun
  EXPECT_TRUE(f.script->written.empty());
  EXPECT_EQ(f.stream.QueuedPackets(), 1u);
}

TEST(PacketStream, NextPacketMustFitStrictly) {
  // 4 + 32764 + 4 + 32764 = 65536: not strictly below the buffer size, so two fills.
  Fixture f;
  f.stream.Enqueue(NetPacket::MakeKey(1, 32764), Body(32764, 1));
  f.stream.Enqueue(NetPacket::MakeKey(2, 32764), Body(32764, 2));
  f.stream.Flush();
  f.stream.Flush();
  EXPECT_EQ(f.script->sendSizes, (std::vector<size_t>{32768, 32768}));
}

TEST(PacketStream, QueueLimit) {
  Fixture f;
  f.stream.Detach();
  // The key's length is what the queue counts.
  f.stream.Enqueue(NetPacket::MakeKey(1, static_cast<uint32_t>(PacketStream::SendQueueLimit - 1)), {});
  f.stream.Enqueue(NetPacket::MakeKey(2, 5), Body(5, 1));  // accepted: the check comes first
  EXPECT_EQ(f.stream.QueuedBytes(), PacketStream::SendQueueLimit + 4);
  f.stream.Enqueue(NetPacket::MakeKey(3, 5), Body(5, 1));
  EXPECT_EQ(f.stream.QueuedPackets(), 2u);
  f.stream.Attach(&f.socket);
  f.stream.FillSendBuffer();
  EXPECT_EQ(f.stream.QueuedBytes(), 0);
  f.stream.Enqueue(NetPacket::MakeKey(4, 5), Body(5, 1));
  EXPECT_EQ(f.stream.QueuedPackets(), 1u);
}

TEST(PacketStream, WriteErrorsAndDetachedSockets) {
  Fixture f;
  f.stream.Detach();
  f.stream.Enqueue(NetPacket::MakeKey(1, 2), Body(2, 1));
  f.stream.Flush();  // no socket: nothing is framed or written
  f.stream.Receive();
  EXPECT_EQ(f.stream.QueuedPackets(), 1u);
  f.stream.Attach(&f.socket);
  f.script->sendLimit = 3;
  f.stream.Flush();
  EXPECT_EQ(f.stream.SendLength(), 3);
  f.stream.Attach(&f.socket);  // framed bytes are dropped, the queue kept
  EXPECT_EQ(f.stream.SendLength(), 0);
  f.stream.Enqueue(NetPacket::MakeKey(2, 1), Body(1, 1));
  f.script->sendError = EPIPE;
  f.stream.Flush();
  EXPECT_TRUE(f.stream.HasError());
}

}  // namespace
