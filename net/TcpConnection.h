#pragma once
// One client connection to a game server. Its socket is non-blocking and never waited on: the
// owner calls Update once per frame, which polls for connect completion, errors, incoming bytes
// and room for outgoing ones. With the key exchange, the connection sends its RSA public key
// (packet 0x7FF8) once the socket connects, builds a PacketCipher from the server's reply
// (0x7FF9) and only then counts as connected for its owner; until then it hands its owner no
// packet (nothing can have been enciphered for it yet), and a reply it cannot use fails it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <span>
#include <utility>
#include <vector>

#include "net/NetPacket.h"
#include "net/PacketCipher.h"
#include "net/PacketStream.h"
#include "net/RsaKeySet.h"
#include "net/Socket.h"

namespace net {

struct ConnectionConfig {
  static constexpr int DefaultMaxConnectAttempts = 150;

  net::EndPoint EndPoint;
  bool UseHandshake = false;
  // A connect that fails this many times in a row (refused, unreachable) gives up and the
  // connection fails, instead of retrying every frame for ever.
  int MaxConnectAttempts = DefaultMaxConnectAttempts;
};

struct ConnectionEventArgs {
  PacketStream* Stream = nullptr;
  std::optional<NetPacket> Packet;  // set for PacketReceived only
};

class TcpConnection;

// A key reply that yields no session key: empty, not below the modulus, or not 16 bytes once
// decrypted. Logged by the connection, which then fails when it has no cipher yet.
class KeyReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Subscribers called in subscription order; subscribing and unsubscribing replace the list
// atomically, so a subscriber may change the list while it is being raised.
class ConnectionEventHandler {
 public:
  using Callback = std::function<void(TcpConnection& sender, ConnectionEventArgs& args)>;

  int Subscribe(Callback callback);
  void Unsubscribe(int token);
  void Raise(TcpConnection& sender, ConnectionEventArgs& args) const;
  bool HasSubscribers() const;

 private:
  using List = std::vector<std::pair<int, Callback>>;
  std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
  std::atomic<int> next_{0};
};

class TcpConnection {
 public:
  static constexpr uint32_t HandshakeRequestId = 0x7FF8;
  static constexpr uint32_t HandshakeReplyId = 0x7FF9;
  // Immediate retries of a connect on a socket that reports itself closed.
  static constexpr int ImmediateConnectRetries = 3;

  // With the key exchange, `keys` must have its primes (RsaKeyError otherwise): the missing
  // settings are reported where the connection is made.
  explicit TcpConnection(ConnectionConfig config, SocketFactory& sockets = PosixSocketFactory::Instance(),
                         RsaKeySet& keys = RsaKeySet::Instance());
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Starts the connect; every call gets the full number of attempts.
  void Connect();
  // Drops the socket (whatever state it is in) and connects again on a new one.
  void Reconnect();
  void Update();
  // Enciphers `body` in place when a cipher is set, then queues a copy of it. A body longer
  // than a receiver accepts (PacketStream::MaxBodyLength) is PacketTooLargeError, before
  // anything is enciphered or queued.
  void Send(int64_t key, std::span<uint8_t> body);
  void Close();
  void Disconnect(ConnectionEventArgs& args);
  bool IsReady() const;

  PacketStream& Stream() { return stream_; }
  const PacketStream& Stream() const { return stream_; }
  const ConnectionConfig& Config() const { return config_; }
  const PacketCipher* Cipher() const { return cipher_.get(); }
  bool IsConnecting() const { return connecting_; }
  bool IsConnected() const { return connected_; }
  bool HasSocket() const { return socket_ != nullptr; }

  ConnectionEventHandler PacketReceived;
  ConnectionEventHandler Connected;
  ConnectionEventHandler Closed;
  ConnectionEventHandler Failed;

 private:
  void StartConnect();
  // A refused connect is tried again on a new socket: a socket whose connect failed is not
  // reliably usable for another one.
  void RetryConnect();
  void HandleConnected();
  void SendHandshake();
  void OnSocketConnected(ConnectionEventArgs& args);
  void DispatchPacket(ConnectionEventArgs& args);
  void HandleHandshakeReply(int64_t key, std::span<const uint8_t> body);
  void Fail(ConnectionEventArgs& args);
  void CloseSocket();
  std::string Where() const { return config_.EndPoint.ToString(); }

  ConnectionConfig config_;
  SocketFactory& sockets_;
  RsaKeySet& keys_;
  std::unique_ptr<Socket> socket_;
  PacketStream stream_;
  bool connecting_ = false;
  bool connected_ = false;
  int failedConnects_ = 0;
  // Shared with the packet loop, which keeps deciphering the rest of a read with it when a
  // subscriber closes the connection in between.
  std::shared_ptr<const PacketCipher> cipher_;
};

}  // namespace net
