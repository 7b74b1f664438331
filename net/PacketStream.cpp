#include "net/PacketStream.h"

#include <cstring>

#include "core/log/NetLog.h"
#include "net/NetBuildSettings.h"

namespace net {

using core::NetLog;

namespace {
std::optional<EndPoint> RemoteOf(Socket* s) {
  if (!s) return std::nullopt;
  try {
    return s->RemoteEndPoint();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
}  // namespace

PacketStream::PacketStream(Socket* socket)
    : socket_(socket),
      remote_(RemoteOf(socket)),
      codec_(HeaderCodecRegistry::Instance().Codec()),
      headerLength_(codec_.HeaderLength()),
      receiveBuffer_(BufferSize),
      sendBuffer_(BufferSize) {}

void PacketStream::CheckBodyLength(uint32_t id, size_t length) {
  if (length > MaxBodyLength)
    throw PacketTooLargeError("Packet " + std::to_string(id) + " with a body of " + std::to_string(length) +
                              std::string(settings::kBodyTooLargeMessage));
}

void PacketStream::Attach(Socket* socket) {
  socket_ = socket;
  sendLength_ = 0;
  sendOffset_ = 0;
  // Known only now that the socket is connected; used in log lines.
  if (auto remote = RemoteOf(socket)) remote_ = remote;
}

void PacketStream::Detach() {
  socket_ = nullptr;
  sendLength_ = 0;
  sendOffset_ = 0;
}

void PacketStream::Receive() {
  if (!socket_) return;
  try {
    const size_t room = static_cast<size_t>(BufferSize - receiveLength_);
    if (room == 0) return;
    const std::ptrdiff_t n = socket_->Receive(std::span(receiveBuffer_).subspan(static_cast<size_t>(receiveLength_), room));
    if (n > 0) {
      receiveLength_ += static_cast<int>(n);
      ParsePackets();
    } else if (n == 0) {
      peerClosed_ = true;
    }
  } catch (const std::exception& e) {
    NetLog::Warn(settings::kReceiveFailedLine, e.what(), RemoteText());
    hasError_ = true;
    receiveLength_ = 0;
  }
}

void PacketStream::ParsePackets() {
  if (receiveLength_ < headerLength_) return;
  const std::span<const uint8_t> buffer(receiveBuffer_.data(), static_cast<size_t>(receiveLength_));
  int consumed = 0;
  int remaining = receiveLength_;
  do {
    const int64_t key = codec_.ParseHeader(buffer, static_cast<size_t>(consumed));
    const auto length = static_cast<uint32_t>(static_cast<uint64_t>(key));
    if (length > MaxBodyLength) {
      NetLog::Warn(settings::kBodyTooLongLine, length, RemoteText());
      hasError_ = true;
      CloseSocket();
      return;
    }
    const int total = headerLength_ + static_cast<int>(length);
    if (total > remaining) break;
    const auto id = static_cast<int32_t>(static_cast<uint64_t>(key) >> 32);
    if (id >= 1) {
      const auto* start = receiveBuffer_.data() + consumed + headerLength_;
      received_.push_back(NetPacket{key, std::vector<uint8_t>(start, start + length)});
    }
    consumed += total;
    remaining -= total;
  } while (remaining >= headerLength_);
  if (consumed > 0 && remaining > 0)
    std::memmove(receiveBuffer_.data(), receiveBuffer_.data() + consumed, static_cast<size_t>(remaining));
  receiveLength_ = remaining;
}

void PacketStream::Enqueue(int64_t key, std::vector<uint8_t> body) {
  NetPacket packet{key, std::move(body)};
  if (queuedBytes_ >= SendQueueLimit) {
    NetLog::Warn(settings::kQueueFullLine, packet.Id(), packet.Length(), RemoteText());
    return;
  }
  queuedBytes_ += packet.Length();
  queue_.push_back(std::move(packet));
}

void PacketStream::FillSendBuffer() {
  if (sendLength_ > 0) return;
  while (!queue_.empty()) {
    NetPacket packet = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= packet.Length();
    const size_t need = static_cast<size_t>(headerLength_) + packet.Body.size();
    if (need > static_cast<size_t>(BufferSize - sendLength_))
      throw PacketTooLargeError("Packet " + std::to_string(packet.Id()) + " with a body of " +
                                std::to_string(packet.Body.size()) + " bytes does not fit the send buffer.");
    codec_.WriteHeader(packet.Key, std::span(sendBuffer_).subspan(static_cast<size_t>(sendLength_)));
    sendLength_ += headerLength_;
    if (!packet.Body.empty()) std::memcpy(sendBuffer_.data() + sendLength_, packet.Body.data(), packet.Body.size());
    sendLength_ += static_cast<int>(packet.Body.size());
    if (queue_.empty()) break;
    const size_t next = static_cast<size_t>(headerLength_) + queue_.front().Body.size();
    if (!(static_cast<size_t>(sendLength_) + next < static_cast<size_t>(BufferSize))) break;
  }
}

void PacketStream::Flush() {
  if (!socket_) return;
  try {
    if (sendLength_ == 0) FillSendBuffer();
    if (sendLength_ <= 0) return;
    const std::ptrdiff_t n = socket_->Send(
        std::span<const uint8_t>(sendBuffer_.data() + sendOffset_, static_cast<size_t>(sendLength_)));
    if (n > 0) {
      sendLength_ -= static_cast<int>(n);
      sendOffset_ = sendLength_ == 0 ? 0 : sendOffset_ + static_cast<int>(n);
    }
  } catch (const std::exception& e) {
    NetLog::Warn(settings::kSendFailedLine, e.what(), RemoteText());
    hasError_ = true;
    receiveLength_ = 0;
  }
}

void PacketStream::CloseSocket() {
  receiveLength_ = 0;
  if (!socket_) return;
  try {
    socket_->Shutdown();
  } catch (const std::exception&) {
  }
  socket_->Close();
  socket_ = nullptr;
}

}  // namespace net
