// Framing many small packets: queueing and packing them into send buffers, and cutting a
// received buffer of them into packets; beside appending the same frames to a vector by hand.
#include <benchmark/benchmark.h>

#include <cstring>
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

void FrameSmallPackets(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> body(32, 7);
  for (auto _ : state) {
    SinkSocket socket;
    net::PacketStream stream(&socket);
    for (int i = 0; i < count; ++i) stream.Enqueue(net::NetPacket::MakeKey(1 + i % 1000, 32), body);
    while (stream.QueuedPackets() > 0 || stream.SendLength() > 0) stream.Flush();
    benchmark::DoNotOptimize(socket.written);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameSmallPackets)->Arg(1000)->Arg(10000);

void AppendFramesByHand(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::vector<uint8_t> body(32, 7);
  for (auto _ : state) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
      const uint16_t id = static_cast<uint16_t>(1 + i % 1000);
      const uint8_t header[4] = {32, 0, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
      out.insert(out.end(), header, header + 4);
      out.insert(out.end(), body.begin(), body.end());
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendFramesByHand)->Arg(1000)->Arg(10000);

void ParseSmallPackets(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::vector<uint8_t> wire;
  for (int i = 0; i < count; ++i) {
    const uint8_t header[4] = {32, 0, static_cast<uint8_t>(1 + i % 200), 0};
    wire.insert(wire.end(), header, header + 4);
    wire.insert(wire.end(), 32, 9);
  }
  size_t packets = 0;
  for (auto _ : state) {
    SinkSocket socket;
    socket.readData = wire;
    net::PacketStream stream(&socket);
    while (socket.readAt < wire.size()) {
      stream.Receive();
      packets += stream.ReceivedPackets().size();
      stream.ReceivedPackets().clear();
    }
  }
  benchmark::DoNotOptimize(packets);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ParseSmallPackets)->Arg(1000)->Arg(10000);

}  // namespace
