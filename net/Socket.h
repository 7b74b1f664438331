#pragma once
// A small socket layer: addresses, end points and a non-blocking TCP stream socket that is
// polled with a time-out of 0 and never waited on. PosixSocket is the real one; tests supply
// their own Socket through a SocketFactory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace net {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

class IpAddress {
 public:
  IpAddress() = default;  // 0.0.0.0
  // An IPv4 or IPv6 literal; nullopt for anything else.
  static std::optional<IpAddress> Parse(std::string_view text);
  static IpAddress FromV4(std::array<uint8_t, 4> bytes);
  static IpAddress FromV6(std::array<uint8_t, 16> bytes);
  static IpAddress Loopback() { return FromV4({127, 0, 0, 1}); }

  AddressFamily Family() const { return family_; }
  // 4 bytes for IPv4, 16 for IPv6, network order.
  std::span<const uint8_t> Bytes() const {
    return {bytes_.data(), family_ == AddressFamily::InterNetwork ? size_t{4} : size_t{16}};
  }
  std::string ToString() const;
  friend bool operator==(const IpAddress& a, const IpAddress& b) = default;

 private:
  AddressFamily family_ = AddressFamily::InterNetwork;
  std::array<uint8_t, 16> bytes_{};
};

struct EndPoint {
  IpAddress Address;
  uint16_t Port = 0;
  // "1.2.3.4:80", "[::1]:80"
  std::string ToString() const;
  friend bool operator==(const EndPoint& a, const EndPoint& b) = default;
};

// A failed socket call, with its errno value.
class SocketError : public std::system_error {
 public:
  SocketError(int code, const std::string& what) : std::system_error(code, std::generic_category(), what) {}
  int Code() const { return code().value(); }
};

// A call on a socket that was already closed.
class SocketClosedError : public SocketError {
 public:
  explicit SocketClosedError(const std::string& what);
};

// A call that the socket rejects for its arguments (family, address), not for the network.
class SocketArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

enum class SelectMode { Read, Write, Error };

enum class ConnectResult { Connected, InProgress };

class Socket {
 public:
  // What Receive returns when nothing can be read without waiting.
  static constexpr std::ptrdiff_t WouldBlock = -1;

  virtual ~Socket() = default;
  // Starts a connect. InProgress is the usual outcome of a non-blocking connect.
  virtual ConnectResult Connect(const EndPoint& to) = 0;
  // Polls with a time-out of 0. Read: bytes, the peer's close or a reset can be read now;
  // Write: a send would not block (for a connecting socket: the connect completed);
  // Error: the socket has failed (refused, reset, closed).
  virtual bool Poll(SelectMode mode) = 0;
  // Bytes read (> 0), 0 when the peer has closed its side, or WouldBlock.
  virtual std::ptrdiff_t Receive(std::span<uint8_t> into) = 0;
  // Bytes written; 0 when the socket has no room now. Never raises SIGPIPE.
  virtual std::ptrdiff_t Send(std::span<const uint8_t> from) = 0;
  // Both directions.
  virtual void Shutdown() = 0;
  // Releases the socket; later calls are SocketClosedError (Close itself may repeat).
  virtual void Close() = 0;
  virtual bool IsClosed() const = 0;
  virtual std::optional<EndPoint> RemoteEndPoint() const = 0;
};

class SocketFactory {
 public:
  virtual ~SocketFactory() = default;
  // A non-blocking TCP stream socket with the address-reuse option on.
  virtual std::unique_ptr<Socket> Create(AddressFamily family) = 0;
};

class PosixSocket final : public Socket {
 public:
  explicit PosixSocket(AddressFamily family);
  ~PosixSocket() override;
  PosixSocket(const PosixSocket&) = delete;
  PosixSocket& operator=(const PosixSocket&) = delete;

  ConnectResult Connect(const EndPoint& to) override;
  bool Poll(SelectMode mode) override;
  std::ptrdiff_t Receive(std::span<uint8_t> into) override;
  std::ptrdiff_t Send(std::span<const uint8_t> from) override;
  void Shutdown() override;
  void Close() override;
  bool IsClosed() const override { return fd_ < 0; }
  std::optional<EndPoint> RemoteEndPoint() const override;
  int Descriptor() const { return fd_; }

 private:
  int Fd(const char* operation) const;
  int fd_ = -1;
  AddressFamily family_;
};

class PosixSocketFactory final : public SocketFactory {
 public:
  static PosixSocketFactory& Instance();
  std::unique_ptr<Socket> Create(AddressFamily family) override { return std::make_unique<PosixSocket>(family); }
};

}  // namespace net
