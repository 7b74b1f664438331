#include "tests/net/TestGameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/net/PacketFrames.h"
#include "tests/net/RawRsa.h"

namespace nettest {

namespace {

constexpr uint16_t kRequestId = 0x7FF8;
constexpr uint16_t kReplyId = 0x7FF9;

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// XTEA after Needham and Wheeler's reference code, 8 cycles.
void Blocks(std::vector<uint8_t>& data, const std::vector<uint8_t>& keyBytes, bool encipher) {
  uint32_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = Be32(keyBytes.data() + 4 * i);
  const uint32_t delta = 0x9E3779B9u;
  for (size_t at = 0; at + 8 <= data.size(); at += 8) {
    uint32_t v0 = Be32(&data[at]), v1 = Be32(&data[at + 4]);
    if (encipher) {
      uint32_t sum = 0;
      for (int i = 0; i < 8; ++i) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
      }
    } else {
      uint32_t sum = delta * 8;
      for (int i = 0; i < 8; ++i) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
        sum -= delta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
      }
    }
    PutBe32(&data[at], v0);
    PutBe32(&data[at + 4], v1);
  }
}

}  // namespace

void TestGameServer::Encipher(std::vector<uint8_t>& data, const std::vector<uint8_t>& key) { Blocks(data, key, true); }
void TestGameServer::Decipher(std::vector<uint8_t>& data, const std::vector<uint8_t>& key) { Blocks(data, key, false); }

TestGameServer::TestGameServer(bool keyExchange) : keyExchange_(keyExchange) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) Fail("socket");
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("bind");
  if (::listen(listener_, 4) != 0) Fail("listen");
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  NonBlocking(listener_);
}

TestGameServer::~TestGameServer() {
  if (client_ >= 0) ::close(client_);
  if (listener_ >= 0) ::close(listener_);
}

void TestGameServer::Pump() {
  if (client_ < 0) {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    NonBlocking(fd);
    client_ = fd;
    sessionKey_.clear();
    inbox_.clear();
    outbox_.clear();
  }
  uint8_t buf[8192];
  while (client_ >= 0) {
    const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    if (n > 0) {
      inbox_.insert(inbox_.end(), buf, buf + n);
      raw_.insert(raw_.end(), buf, buf + n);
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ::close(client_);
      client_ = -1;
    }
    break;
  }
  size_t at = 0;
  while (inbox_.size() - at >= 4) {
    const size_t len = inbox_[at] | static_cast<size_t>(inbox_[at + 1]) << 8;
    const uint16_t id = static_cast<uint16_t>(inbox_[at + 2] | inbox_[at + 3] << 8);
    if (inbox_.size() - at < 4 + len) break;
    Handle(id, std::vector<uint8_t>(inbox_.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                    inbox_.begin() + static_cast<std::ptrdiff_t>(at + 4 + len)));
    at += 4 + len;
  }
  inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(at));
  while (client_ >= 0 && !outbox_.empty()) {
    const ssize_t n = ::send(client_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    outbox_.erase(outbox_.begin(), outbox_.begin() + n);
  }
}

void TestGameServer::Handle(uint16_t id, std::vector<uint8_t> body) {
  // The request always travels plain.
  if (keyExchange_ && id == kRequestId) {
    AnswerHandshake(body);
    return;
  }
  if (Keyed()) Decipher(body, sessionKey_);
  received_.push_back({id, body});
  if (onPacket) onPacket(*this, received_.back());
}

void TestGameServer::AnswerHandshake(const std::vector<uint8_t>& body) {
  ++handshakes_;
  if (body.size() < 2) throw std::runtime_error("short handshake request");
  const size_t m = static_cast<size_t>(static_cast<int16_t>(body[0] | body[1] << 8));
  if (body.size() < 2 + m) throw std::runtime_error("handshake request shorter than its modulus");
  modulus_.assign(body.rbegin() + static_cast<std::ptrdiff_t>(body.size() - 2 - m), body.rend() - 2);
  exponent_.assign(body.rbegin(), body.rbegin() + static_cast<std::ptrdiff_t>(body.size() - 2 - m));
  // A request clears the client's cipher: the reply goes out plain.
  sessionKey_.clear();
  Rekey();
}

void TestGameServer::Rekey() {
  std::vector<uint8_t> key(16);
  if (nextSessionKey) {
    key = nextSessionKey();
  } else {
    RAND_bytes(key.data(), 16);
    key[0] |= 0x01;  // a non-zero top byte: the client gets exactly 16 bytes back
  }
  Send(kReplyId, RawRsa(key, exponent_, modulus_));  // under the old key, if any
  sessionKey_ = key;
}

void TestGameServer::Send(uint16_t id, std::vector<uint8_t> body) {
  if (Keyed()) Encipher(body, sessionKey_);
  Queue(id, body);
}

void TestGameServer::Queue(uint16_t id, const std::vector<uint8_t>& body) {
  const auto frame = Frame(id, body);
  outbox_.insert(outbox_.end(), frame.begin(), frame.end());
}

void TestGameServer::CloseClient() {
  Pump();  // what is queued goes out first
  if (client_ >= 0) {
    ::shutdown(client_, SHUT_WR);
    ::close(client_);
    client_ = -1;
  }
}

uint16_t UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace nettest
