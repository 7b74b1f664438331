#pragma once
// The framing of one connection: reads whatever the socket has into a 64 KiB buffer and cuts
// it into packets by their header; queues outgoing packets, packs as many as fit into one
// 64 KiB send buffer and writes it, resuming after partial writes. Main thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/NetPacket.h"
#include "net/PacketHeaderCodec.h"
#include "net/Socket.h"

namespace net {

// A packet body longer than a receiver accepts (MaxBodyLength), refused when it is sent; or
// one whose header and body do not fit the send buffer.
class PacketTooLargeError : public std::length_error {
 public:
  using std::length_error::length_error;
};

class PacketStream {
 public:
  static constexpr int BufferSize = 65536;
  static constexpr uint32_t MaxBodyLength = 60000;
  static constexpr int64_t SendQueueLimit = 0x6400000;

  // PacketTooLargeError when a body of `length` bytes is longer than a receiver accepts.
  static void CheckBodyLength(uint32_t id, size_t length);

  // `socket` may be null; it is used, never owned.
  explicit PacketStream(Socket* socket);

  // The connected socket; the send buffer's bookkeeping restarts, the queue is kept.
  void Attach(Socket* socket);
  // Forgets the socket and any framed bytes not yet written (the queue is kept).
  void Detach();

  void Receive();
  void ParsePackets();
  // Queues a packet; dropped with a warning once SendQueueLimit bytes are waiting.
  void Enqueue(int64_t key, std::vector<uint8_t> body);
  void FillSendBuffer();
  void Flush();
  void CloseSocket();

  bool HasError() const { return hasError_; }
  // A read found the peer's end of stream.
  bool PeerClosed() const { return peerClosed_; }
  std::vector<NetPacket>& ReceivedPackets() { return received_; }

  Socket* socket() const { return socket_; }
  const std::optional<EndPoint>& RemoteEndPoint() const { return remote_; }
  std::string RemoteText() const { return remote_ ? remote_->ToString() : std::string(); }
  int ReceiveLength() const { return receiveLength_; }
  int SendLength() const { return sendLength_; }
  int SendOffset() const { return sendOffset_; }
  int64_t QueuedBytes() const { return queuedBytes_; }
  size_t QueuedPackets() const { return queue_.size(); }

 private:
  Socket* socket_;
  std::optional<EndPoint> remote_;
  const IPacketHeaderCodec& codec_;
  const int headerLength_;
  std::vector<uint8_t> receiveBuffer_;
  int receiveLength_ = 0;
  std::vector<NetPacket> received_;
  std::deque<NetPacket> queue_;
  int64_t queuedBytes_ = 0;
  std::vector<uint8_t> sendBuffer_;
  int sendLength_ = 0;
  int sendOffset_ = 0;
  bool hasError_ = false;
  bool peerClosed_ = false;
};

}  // namespace net
