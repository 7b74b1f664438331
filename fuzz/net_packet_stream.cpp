// The receive side of PacketStream over arbitrary chunks of arbitrary bytes. The first byte of
// each chunk record gives the chunk's length; the framing must never read past its buffers and
// every delivered packet must match its header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "net/PacketStream.h"

namespace {

class ChunkSocket : public net::Socket {
 public:
  std::deque<std::vector<uint8_t>> chunks;
  net::ConnectResult Connect(const net::EndPoint&) override { return net::ConnectResult::Connected; }
  bool Poll(net::SelectMode) override { return true; }
  std::ptrdiff_t Receive(std::span<uint8_t> into) override {
    if (chunks.empty()) return WouldBlock;
    auto& front = chunks.front();
    const size_t n = std::min(front.size(), into.size());
    if (n == 0) {
      chunks.pop_front();
      return 0;
    }
    std::memcpy(into.data(), front.data(), n);
    front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
    if (front.empty()) chunks.pop_front();
    return static_cast<std::ptrdiff_t>(n);
  }
  std::ptrdiff_t Send(std::span<const uint8_t> from) override { return static_cast<std::ptrdiff_t>(from.size()); }
  void Shutdown() override {}
  void Close() override { closed = true; }
  bool IsClosed() const override { return closed; }
  std::optional<net::EndPoint> RemoteEndPoint() const override { return std::nullopt; }
  bool closed = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChunkSocket socket;
  size_t at = 0;
  while (at < size) {
    // Chunk lengths up to 64 KiB: two bytes of length, then the bytes.
    size_t len = data[at++];
    if (at < size) len = (len << 8) | data[at++];
    len = std::min(len, size - at);
    socket.chunks.emplace_back(data + at, data + at + len);
    at += len;
  }
  net::PacketStream stream(&socket);
  while (!socket.chunks.empty() && stream.socket() != nullptr) {
    stream.Receive();
    for (const net::NetPacket& p : stream.ReceivedPackets()) {
      if (p.Body.size() != p.Length() || p.Length() > net::PacketStream::MaxBodyLength || p.Id() == 0) std::abort();
    }
    stream.ReceivedPackets().clear();
    if (stream.ReceiveLength() < 0 || stream.ReceiveLength() >= net::PacketStream::BufferSize) std::abort();
    if (stream.HasError() && !socket.closed) std::abort();
  }
  return 0;
}
