#include "net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net {

// ---- addresses ----

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  const std::string s(text);
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    std::array<uint8_t, 4> b;
    std::memcpy(b.data(), &v4, 4);
    return FromV4(b);
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
    std::array<uint8_t, 16> b;
    std::memcpy(b.data(), &v6, 16);
    return FromV6(b);
  }
  return std::nullopt;
}

IpAddress IpAddress::FromV4(std::array<uint8_t, 4> bytes) {
  IpAddress a;
  a.family_ = AddressFamily::InterNetwork;
  std::memcpy(a.bytes_.data(), bytes.data(), 4);
  return a;
}

IpAddress IpAddress::FromV6(std::array<uint8_t, 16> bytes) {
  IpAddress a;
  a.family_ = AddressFamily::InterNetworkV6;
  a.bytes_ = bytes;
  return a;
}

std::string IpAddress::ToString() const {
  char buf[INET6_ADDRSTRLEN] = {};
  if (family_ == AddressFamily::InterNetwork)
    inet_ntop(AF_INET, bytes_.data(), buf, sizeof buf);
  else
    inet_ntop(AF_INET6, bytes_.data(), buf, sizeof buf);
  return buf;
}

std::string EndPoint::ToString() const {
  const std::string host = Address.ToString();
  const std::string port = std::to_string(Port);
  return Address.Family() == AddressFamily::InterNetworkV6 ? "[" + host + "]:" + port : host + ":" + port;
}

SocketClosedError::SocketClosedError(const std::string& what) : SocketError(EBADF, what) {}

// ---- POSIX sockets ----

namespace {

bool IsArgumentError(int code) {
  return code == EAFNOSUPPORT || code == EINVAL || code == EFAULT || code == EPROTOTYPE ||
         code == EPROTONOSUPPORT || code == EOPNOTSUPP;
}

[[noreturn]] void ThrowFor(int code, const char* operation) {
  const std::string what = std::string(operation) + ": " + std::strerror(code);
  if (code == EBADF || code == ENOTSOCK) throw SocketClosedError(what);
  if (IsArgumentError(code)) throw SocketArgumentError(what);
  throw SocketError(code, what);
}

socklen_t ToSockaddr(const EndPoint& ep, sockaddr_storage& out) {
  std::memset(&out, 0, sizeof out);
  if (ep.Address.Family() == AddressFamily::InterNetwork) {
    auto* a = reinterpret_cast<sockaddr_in*>(&out);
    a->sin_family = AF_INET;
    a->sin_port = htons(ep.Port);
    std::memcpy(&a->sin_addr, ep.Address.Bytes().data(), 4);
    return sizeof(sockaddr_in);
  }
  auto* a = reinterpret_cast<sockaddr_in6*>(&out);
  a->sin6_family = AF_INET6;
  a->sin6_port = htons(ep.Port);
  std::memcpy(&a->sin6_addr, ep.Address.Bytes().data(), 16);
  return sizeof(sockaddr_in6);
}

}  // namespace

PosixSocket::PosixSocket(AddressFamily family) : family_(family) {
  const int domain = family == AddressFamily::InterNetwork ? AF_INET : AF_INET6;
  fd_ = ::socket(domain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd_ < 0) ThrowFor(errno, "socket");
  const int on = 1;
  if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    const int code = errno;
    ::close(fd_);
    fd_ = -1;
    ThrowFor(code, "setsockopt(SO_REUSEADDR)");
  }
}

PosixSocket::~PosixSocket() { Close(); }

int PosixSocket::Fd(const char* operation) const {
  if (fd_ < 0) throw SocketClosedError(std::string(operation) + ": the socket is closed");
  return fd_;
}

ConnectResult PosixSocket::Connect(const EndPoint& to) {
  const int fd = Fd("connect");
  if ((to.Address.Family() == AddressFamily::InterNetwork) != (family_ == AddressFamily::InterNetwork))
    throw SocketArgumentError("connect: the end point's address family differs from the socket's");
  // A failed earlier attempt leaves its error pending; clear it so the next poll sees this one.
  int pending = 0;
  socklen_t len = sizeof pending;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len);
  sockaddr_storage addr;
  const socklen_t addrLen = ToSockaddr(to, addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), addrLen) == 0) return ConnectResult::Connected;
  const int code = errno;
  if (code == EINPROGRESS || code == EALREADY || code == EINTR) return ConnectResult::InProgress;
  if (code == EISCONN) return ConnectResult::Connected;
  ThrowFor(code, "connect");
}

bool PosixSocket::Poll(SelectMode mode) {
  if (fd_ < 0) return mode == SelectMode::Error;
  pollfd p{};
  p.fd = fd_;
  p.events = mode == SelectMode::Read ? (POLLIN | POLLRDHUP) : mode == SelectMode::Write ? POLLOUT : 0;
  int n;
  do {
    n = ::poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFor(errno, "poll");
  if (n == 0) return false;
  const short failed = POLLERR | POLLHUP | POLLNVAL;
  switch (mode) {
    case SelectMode::Read: return (p.revents & (POLLIN | POLLRDHUP | failed)) != 0;
    case SelectMode::Write: return (p.revents & POLLOUT) != 0 && (p.revents & failed) == 0;
    case SelectMode::Error: return (p.revents & failed) != 0;
  }
  return false;
}

std::ptrdiff_t PosixSocket::Receive(std::span<uint8_t> into) {
  const int fd = Fd("recv");
  if (into.empty()) return WouldBlock;
  while (true) {
    const ssize_t n = ::recv(fd, into.data(), into.size(), 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return WouldBlock;
    ThrowFor(errno, "recv");
  }
}

std::ptrdiff_t PosixSocket::Send(std::span<const uint8_t> from) {
  const int fd = Fd("send");
  if (from.empty()) return 0;
  while (true) {
    const ssize_t n = ::send(fd, from.data(), from.size(), MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    ThrowFor(errno, "send");
  }
}

void PosixSocket::Shutdown() {
  if (::shutdown(Fd("shutdown"), SHUT_RDWR) != 0) ThrowFor(errno, "shutdown");
}

void PosixSocket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::optional<EndPoint> PosixSocket::RemoteEndPoint() const {
  if (fd_ < 0) return std::nullopt;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::nullopt;
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    std::array<uint8_t, 4> b;
    std::memcpy(b.data(), &a->sin_addr, 4);
    return EndPoint{IpAddress::FromV4(b), ntohs(a->sin_port)};
  }
  if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    std::array<uint8_t, 16> b;
    std::memcpy(b.data(), &a->sin6_addr, 16);
    return EndPoint{IpAddress::FromV6(b), ntohs(a->sin6_port)};
  }
  return std::nullopt;
}

PosixSocketFactory& PosixSocketFactory::Instance() {
  static PosixSocketFactory factory;
  return factory;
}

}  // namespace net
