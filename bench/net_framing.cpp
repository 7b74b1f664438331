// Framing many small packets: queueing and packing them into send buffers written to a socket, and
// cutting received bytes into packets; each beside a hand-written loop doing the same work (a
// queue of copied bodies packed into a 64 KiB buffer sent to the same socket; reads into a 64 KiB
// buffer cut into packets with copied bodies). Every side checks what it wrote or read.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include "net/PacketStream.h"

namespace {

// Takes every write whole and serves one prepared buffer per read.
class SinkSocket : public net::Socket {
 public:
  std::vector<uint8_t> readData;
  size_t readAt = 0;
  size_t written = 0;
  net::ConnectResult Connect(const net::EndPoint&) override { return net::ConnectResult::Connected; }
  bool Poll(net::SelectMode) override { return true; }
  std::ptrdiff_t Receive(std::span<uint8_t> into) override {
    const size_t n = std::min(into.size(), readData.size() - readAt);
    if (n == 0) return WouldBlock;
    std::memcpy(into.data(), readData.data() + readAt, n);
    readAt += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::ptrdiff_t Send(std::span<const uint8_t> from) override {
    written += from.size();
    return static_cast<std::ptrdiff_t>(from.size());
  }
  void Shutdown() override {}
  void Close() override {}
  bool IsClosed() const override { return false; }
  std::optional<net::EndPoint> RemoteEndPoint() const override { return std::nullopt; }
};

constexpr size_t kBody = 32;
constexpr size_t kFrame = kBody + 4;
constexpr size_t kBuffer = net::PacketStream::BufferSize;

void FrameSmallPackets(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> body(kBody, 7);
  for (auto _ : state) {
    SinkSocket socket;
    net::PacketStream stream(&socket);
    for (int i = 0; i < count; ++i) stream.Enqueue(net::NetPacket::MakeKey(1 + i % 1000, kBody), body);
    while (stream.QueuedPackets() > 0 || stream.SendLength() > 0) stream.Flush();
    if (socket.written != static_cast<size_t>(count) * kFrame) state.SkipWithError("not every frame was written");
    benchmark::DoNotOptimize(socket.written);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameSmallPackets)->Arg(1000)->Arg(10000);

// The same work by hand: each body copied into a queue, then frames packed into a send buffer
// that goes to the socket whenever the next frame would not fit.
void FrameByHand(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> body(kBody, 7);
  for (auto _ : state) {
    SinkSocket socket;
    std::deque<net::NetPacket> queue;
    for (int i = 0; i < count; ++i) queue.push_back({net::NetPacket::MakeKey(1 + i % 1000, kBody), body});
    std::vector<uint8_t> buffer(kBuffer);
    size_t used = 0;
    while (!queue.empty()) {
      const net::NetPacket& p = queue.front();
      if (used + 4 + p.Body.size() >= kBuffer) {
        socket.Send({buffer.data(), used});
        used = 0;
      }
      const uint32_t length = p.Length(), id = p.Id();
      const uint8_t header[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
      std::memcpy(buffer.data() + used, header, 4);
      std::memcpy(buffer.data() + used + 4, p.Body.data(), p.Body.size());
      used += 4 + p.Body.size();
      queue.pop_front();
    }
    if (used > 0) socket.Send({buffer.data(), used});
    if (socket.written != static_cast<size_t>(count) * kFrame) state.SkipWithError("not every frame was written");
    benchmark::DoNotOptimize(socket.written);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameByHand)->Arg(1000)->Arg(10000);

std::vector<uint8_t> Wire(int count) {
  std::vector<uint8_t> wire;
  for (int i = 0; i < count; ++i) {
    const uint8_t header[4] = {static_cast<uint8_t>(kBody), 0, static_cast<uint8_t>(1 + i % 200), 0};
    wire.insert(wire.end(), header, header + 4);
    wire.insert(wire.end(), kBody, 9);
  }
  return wire;
}

void ParseSmallPackets(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> wire = Wire(count);
  for (auto _ : state) {
    SinkSocket socket;
    socket.readData = wire;
    net::PacketStream stream(&socket);
    size_t packets = 0;
    while (socket.readAt < wire.size()) {
      stream.Receive();
      packets += stream.ReceivedPackets().size();
      stream.ReceivedPackets().clear();
    }
    if (packets != static_cast<size_t>(count) || stream.HasError()) state.SkipWithError("not every packet was read");
    benchmark::DoNotOptimize(packets);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ParseSmallPackets)->Arg(1000)->Arg(10000);

// The same work by hand: reads into a 64 KiB buffer, whole frames cut into packets with their
// bodies copied out, a partial frame moved to the front for the next read.
void ParseByHand(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> wire = Wire(count);
  for (auto _ : state) {
    SinkSocket socket;
    socket.readData = wire;
    std::vector<uint8_t> buffer(kBuffer);
    std::vector<net::NetPacket> received;
    size_t have = 0, packets = 0;
    while (socket.readAt < wire.size()) {
      const std::ptrdiff_t n = socket.Receive({buffer.data() + have, kBuffer - have});
      if (n <= 0) break;
      have += static_cast<size_t>(n);
      size_t at = 0;
      while (have - at >= 4) {
        const uint32_t length = buffer[at] | uint32_t{buffer[at + 1]} << 8;
        const uint32_t id = buffer[at + 2] | uint32_t{buffer[at + 3]} << 8;
        if (have - at - 4 < length) break;
        received.push_back({net::NetPacket::MakeKey(id, length),
                            std::vector<uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                                 buffer.begin() + static_cast<std::ptrdiff_t>(at + 4 + length))});
        at += 4 + length;
      }
      std::memmove(buffer.data(), buffer.data() + at, have - at);
      have -= at;
      packets += received.size();
      received.clear();
    }
    if (packets != static_cast<size_t>(count)) state.SkipWithError("not every packet was read");
    benchmark::DoNotOptimize(packets);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ParseByHand)->Arg(1000)->Arg(10000);

}  // namespace
