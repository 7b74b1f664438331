#include "net/TcpConnection.h"

#include <algorithm>
#include <cerrno>

#include "core/log/NetLog.h"
#include "net/NetBuildSettings.h"

namespace net {

using core::NetLog;
namespace s = settings;

// ---- events ----

int ConnectionEventHandler::Subscribe(Callback callback) {
  const int token = ++next_;
  auto current = list_.load();
  while (true) {
    auto updated = std::make_shared<List>(*current);
    updated->emplace_back(token, callback);
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(updated)))) return token;
  }
}

void ConnectionEventHandler::Unsubscribe(int token) {
  auto current = list_.load();
  while (true) {
    auto updated = std::make_shared<List>(*current);
    std::erase_if(*updated, [token](const auto& e) { return e.first == token; });
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(updated)))) return;
  }
}

void ConnectionEventHandler::Raise(TcpConnection& sender, ConnectionEventArgs& args) const {
  const auto snapshot = list_.load();
  for (const auto& [token, callback] : *snapshot) callback(sender, args);
}

bool ConnectionEventHandler::HasSubscribers() const { return !list_.load()->empty(); }

// ---- connection ----

namespace {
std::unique_ptr<Socket> CreateSocket(SocketFactory& sockets, const EndPoint& ep) {
  return sockets.Create(ep.Address.Family());
}
}  // namespace

TcpConnection::TcpConnection(ConnectionConfig config, SocketFactory& sockets, RsaKeySet& keys)
    : config_(std::move(config)),
      sockets_(sockets),
      keys_(keys),
      socket_(CreateSocket(sockets, config_.EndPoint)),
      stream_(socket_.get()) {
  if (config_.UseHandshake && !keys_.HasPrimes() && !keys_.HasKeys())
    throw RsaKeyError("The settings " + std::string(s::kPrimePSetting) + " and " + std::string(s::kPrimeQSetting) +
                      " are needed for the key exchange but are not set.");
}

TcpConnection::~TcpConnection() { CloseSocket(); }

void TcpConnection::Connect() {
  failedConnects_ = 0;
  StartConnect();
}

void TcpConnection::StartConnect() {
  NetLog::Debug(s::kConnectLine, Where());
  connecting_ = true;
  connected_ = false;
  for (int attempt = 1;; ++attempt) {
    try {
      if (!socket_) throw SocketClosedError("connect: the connection is closed");
      if (socket_->Connect(config_.EndPoint) == ConnectResult::InProgress)
        NetLog::Debug(s::kConnectPendingLine, Where(), EINPROGRESS);
      return;
    } catch (const SocketClosedError&) {
      // The socket reports itself closed: try again at once, a few times, then give up.
      connecting_ = true;
      connected_ = false;
      if (attempt >= ImmediateConnectRetries) throw;
    } catch (const SocketError& e) {
      // Refused or unreachable at once: the next error poll restarts the connect.
      NetLog::Debug(s::kConnectPendingLine, Where(), e.Code());
      return;
    }
  }
}

void TcpConnection::RetryConnect() {
  CloseSocket();
  socket_ = CreateSocket(sockets_, config_.EndPoint);
  StartConnect();
}

void TcpConnection::Reconnect() {
  CloseSocket();
  socket_ = CreateSocket(sockets_, config_.EndPoint);
  connecting_ = true;
  connected_ = false;
  Connect();
}

void TcpConnection::Update() {
  if (!socket_) return;
  if (connecting_) {
    if (socket_->Poll(SelectMode::Error)) {
      if (++failedConnects_ >= config_.MaxConnectAttempts) {
        NetLog::Debug(s::kConnectGaveUpLine, Where(), failedConnects_);
        ConnectionEventArgs args{&stream_, std::nullopt};
        Fail(args);
        return;
      }
      RetryConnect();
    } else if (socket_->Poll(SelectMode::Write)) {
      HandleConnected();
    }
  }
  if (!connected_) return;

  ConnectionEventArgs args{&stream_, std::nullopt};
  if (stream_.HasError() || socket_->Poll(SelectMode::Error)) {
    Fail(args);
    return;
  }
  if (socket_->Poll(SelectMode::Read)) {
    stream_.Receive();
    // Taken out first: subscribers may send, close or reconnect while the list is walked.
    std::vector<NetPacket> packets = std::move(stream_.ReceivedPackets());
    stream_.ReceivedPackets().clear();
    std::shared_ptr<const PacketCipher> cipher = cipher_;
    for (NetPacket& packet : packets) {
      ConnectionEventArgs packetArgs{&stream_, std::move(packet)};
      std::vector<uint8_t>& body = packetArgs.Packet->Body;
      if (config_.UseHandshake && !cipher && packetArgs.Packet->Id() != HandshakeReplyId) {
        // Before the key reply nothing can be enciphered for us: never hand it on as it came.
        NetLog::Warn(s::kUnkeyedPacketDroppedLine, packetArgs.Packet->Id(), body.size(), Where());
        continue;
      }
      if (config_.UseHandshake && cipher && !body.empty()) {
        try {
          PacketCipher::Decrypt(body, *cipher);
        } catch (const std::exception& e) {
          NetLog::Exception(e);
          continue;
        }
      }
      try {
        DispatchPacket(packetArgs);
      } catch (const std::exception& e) {
        NetLog::Exception(e);
      }
      // A reply re-keys the rest of the read; a close in between keeps the cipher it had.
      if (cipher_) cipher = cipher_;
    }
    if (stream_.HasError()) {
      Fail(args);
      return;
    }
    // The peer closed its side: report it once, through Closed.
    if (socket_ && stream_.PeerClosed()) {
      Disconnect(args);
      return;
    }
  }
  if (socket_ && socket_->Poll(SelectMode::Write)) stream_.Flush();
}

void TcpConnection::HandleConnected() {
  NetLog::Debug(s::kSocketConnectedLine, Where());
  connecting_ = false;
  connected_ = true;
  failedConnects_ = 0;
  stream_.Attach(socket_.get());
  if (config_.UseHandshake) SendHandshake();
  ConnectionEventArgs args{&stream_, std::nullopt};
  OnSocketConnected(args);
}

void TcpConnection::OnSocketConnected(ConnectionEventArgs& args) {
  NetLog::Debug(s::kOnConnectedLine, Where());
  if (!config_.UseHandshake)
    Connected.Raise(*this, args);
  else
    NetLog::Debug(s::kAwaitingKeyLine, Where());
}

void TcpConnection::SendHandshake() {
  NetLog::Debug(s::kHandshakeLine, Where());
  // The keys are made once per key set, at the first handshake, and count as made only once
  // they exist.
  if (!keys_.HasKeys()) {
    keys_.GenerateKeys();
    NetLog::Debug(s::kKeysMadeLine);
  }
  cipher_.reset();
  const RsaKeyParts parts = keys_.GetKeyParts();
  NetLog::Debug(s::kKeyPartsLine, parts.Modulus.size(), parts.Exponent.size());
  std::vector<uint8_t> body(parts.Modulus.size() + parts.Exponent.size() + 2);
  const auto m = static_cast<int16_t>(parts.Modulus.size());
  body[0] = static_cast<uint8_t>(m);
  body[1] = static_cast<uint8_t>(static_cast<uint16_t>(m) >> 8);
  std::reverse_copy(parts.Modulus.begin(), parts.Modulus.end(), body.begin() + 2);
  std::reverse_copy(parts.Exponent.begin(), parts.Exponent.end(),
                    body.begin() + 2 + static_cast<std::ptrdiff_t>(parts.Modulus.size()));
  Send(NetPacket::MakeKey(HandshakeRequestId, static_cast<uint32_t>(body.size())), body);
  NetLog::Debug(s::kHandshakeSentLine, body.size());
}

void TcpConnection::DispatchPacket(ConnectionEventArgs& args) {
  const NetPacket& packet = *args.Packet;
  NetLog::Debug(s::kDispatchLine, stream_.RemoteText(), packet.Body.size());
  if (config_.UseHandshake && packet.Id() == HandshakeReplyId) {
    HandleHandshakeReply(packet.Key, packet.Body);
    return;
  }
  PacketReceived.Raise(*this, args);
}

void TcpConnection::HandleHandshakeReply(int64_t /*key*/, std::span<const uint8_t> body) {
  NetLog::Debug(s::kHandshakeReplyLine, Where(), body.size());
  // A connection closed or failed earlier in the same read is not keyed again.
  if (!keys_.HasKeys() || !socket_) return;
  std::shared_ptr<const PacketCipher> cipher;
  try {
    if (body.empty()) throw KeyReplyError(std::string(s::kEmptyKeyReplyMessage));
    // A value at or above the modulus is no value the server can have made with our key.
    if (!(BigNumber(body) < keys_.Modulus())) throw KeyReplyError(std::string(s::kKeyReplyTooLargeMessage));
    // A key that is not 16 bytes raises here, before the current cipher is replaced.
    cipher = std::make_shared<const PacketCipher>(keys_.Decrypt(body));
  } catch (const std::exception& e) {
    NetLog::Exception(e);
    // Unkeyed, nothing can ever be exchanged: the connection fails and its owner hears of it.
    // A bad re-key keeps the cipher in use.
    if (!cipher_) {
      ConnectionEventArgs args{&stream_, std::nullopt};
      Fail(args);
    }
    return;
  }
  cipher_ = std::move(cipher);
  if (Connected.HasSubscribers()) {
    ConnectionEventArgs args{&stream_, std::nullopt};
    Connected.Raise(*this, args);
  }
}

void TcpConnection::Send(int64_t key, std::span<uint8_t> body) {
  PacketStream::CheckBodyLength(static_cast<uint32_t>(key >> 32), body.size());
  if (cipher_ && !body.empty()) PacketCipher::Encrypt(body, *cipher_);
  stream_.Enqueue(key, std::vector<uint8_t>(body.begin(), body.end()));
}

void TcpConnection::Fail(ConnectionEventArgs& args) {
  NetLog::Debug(s::kFailLine, Where());
  Failed.Raise(*this, args);
  connected_ = false;
  CloseSocket();
}

void TcpConnection::Disconnect(ConnectionEventArgs& args) {
  NetLog::Debug(s::kDisconnectLine, Where());
  Closed.Raise(*this, args);
  connected_ = false;
  CloseSocket();
}

void TcpConnection::Close() {
  connected_ = false;
  CloseSocket();
}

bool TcpConnection::IsReady() const { return connected_ && (!config_.UseHandshake || cipher_ != nullptr); }

void TcpConnection::CloseSocket() {
  NetLog::Debug(s::kCloseSocketLine, Where());
  cipher_.reset();
  stream_.Detach();
  if (socket_) {
    try {
      socket_->Shutdown();
    } catch (const std::exception&) {
    }
    socket_->Close();
    socket_.reset();
  }
}

}  // namespace net
