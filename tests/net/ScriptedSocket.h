#pragma once
// A socket whose behaviour the test scripts: what each read returns, how much each write
// takes, what the polls answer. The script outlives the socket, so a test can read what was
// written after the connection has dropped its socket.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "net/Socket.h"

namespace nettest {

struct SocketScript {
  // Reads: each entry is one read's bytes (cut to the caller's room; the rest stays first);
  // an empty entry reads as the peer's close. No entry: WouldBlock.
  std::deque<std::vector<uint8_t>> reads;
  std::optional<int> receiveError;  // errno raised by the next read

  // Writes: at most this many bytes per Send (0: the socket is full); errno raised instead.
  size_t sendLimit = SIZE_MAX;
  std::optional<int> sendError;
  std::vector<uint8_t> written;
  std::vector<size_t> sendSizes;  // bytes offered per Send call

  // Connect: an errno to raise, else InProgress (or Connected when connectAtOnce).
  std::deque<int> connectErrors;
  bool connectAtOnce = false;
  // Polls while connecting: each Error poll takes the front of errorPolls (none: false); Write
  // answers `writable`.
  std::deque<bool> errorPolls;
  bool writable = true;
  bool readable = false;  // Read polls also answer true while `reads` is not empty
  bool failed = false;    // Error polls answer true once set (after connecting)

  int connects = 0, shutdowns = 0, closes = 0;
  bool closed = false;
  std::optional<net::EndPoint> connectedTo;
  std::optional<net::EndPoint> remote = net::EndPoint{net::IpAddress::Loopback(), 9000};
};

class ScriptedSocket : public net::Socket {
 public:
  explicit ScriptedSocket(std::shared_ptr<SocketScript> script) : s_(std::move(script)) {}
  net::ConnectResult Connect(const net::EndPoint& to) override;
  bool Poll(net::SelectMode mode) override;
  std::ptrdiff_t Receive(std::span<uint8_t> into) override;
  std::ptrdiff_t Send(std::span<const uint8_t> from) override;
  void Shutdown() override;
  void Close() override;
  bool IsClosed() const override { return s_->closed; }
  std::optional<net::EndPoint> RemoteEndPoint() const override { return s_->connectedTo ? s_->remote : std::nullopt; }

 private:
  void CheckOpen(const char* op) const;
  std::shared_ptr<SocketScript> s_;
};

// Hands out sockets over the scripts queued in `next` (a fresh script when none is queued)
// and keeps every script it used.
class ScriptedSocketFactory : public net::SocketFactory {
 public:
  std::unique_ptr<net::Socket> Create(net::AddressFamily family) override;
  std::shared_ptr<SocketScript> Queue() {
    next.push_back(std::make_shared<SocketScript>());
    return next.back();
  }
  std::deque<std::shared_ptr<SocketScript>> next;
  std::vector<std::shared_ptr<SocketScript>> used;
  std::vector<net::AddressFamily> families;
};

}  // namespace nettest
