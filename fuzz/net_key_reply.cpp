// A key-exchange connection reading key replies (packet 0x7FF9) from a socket, as the server
// sends them. Each record of the input is one reply in its own read: a kind byte, a 16-bit
// little-endian length, then the bytes, which are the reply body itself (kind even) or a
// session key that the harness encrypts with the connection's public key first (kind odd; so
// the usable path is reached too). After each reply the connection is keyed with exactly the
// session key that OpenSSL computes from the reply, or, when the reply yields no 16-byte key
// below the modulus, it has failed (not keyed yet) or keeps its cipher (keyed before). A reply
// on a keyed connection is deciphered first, as every body is.
#include <openssl/bn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "net/PacketCipher.h"
#include "net/RsaKeySet.h"
#include "net/TcpConnection.h"

namespace {

// The demo game's primes.
constexpr const char* kPrimeP =
    "C6B4D6C43D2D958E62326A6398E86EFF51627CCBC74CDE6C5C51B9B06BBF40B6B61328449B88EC9E979A0BEA91C5A8ABA02A8C42670B2DF28056995FC41A25F3";
constexpr const char* kPrimeQ =
    "C97445914DB26C0DEAE246F17170C79233C4D75AE7F8BD2595901980BC2FEA6158BFEAAFEBE353AF7FE8D27445B148F62EBD1F8D6A575A75B568A862C409937B";

struct Wire {
  std::deque<std::vector<uint8_t>> reads;
  bool closed = false;
};

class WireSocket : public net::Socket {
 public:
  explicit WireSocket(Wire& wire) : wire_(wire) {}
  net::ConnectResult Connect(const net::EndPoint&) override { return net::ConnectResult::Connected; }
  bool Poll(net::SelectMode mode) override {
    if (mode == net::SelectMode::Error) return wire_.closed;
    if (mode == net::SelectMode::Read) return !wire_.reads.empty();
    return true;
  }
  std::ptrdiff_t Receive(std::span<uint8_t> into) override {
    if (wire_.reads.empty()) return WouldBlock;
    auto& front = wire_.reads.front();
    const size_t n = std::min(front.size(), into.size());
    std::memcpy(into.data(), front.data(), n);
    front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
    if (front.empty()) wire_.reads.pop_front();
    return static_cast<std::ptrdiff_t>(n);
  }
  std::ptrdiff_t Send(std::span<const uint8_t> from) override { return static_cast<std::ptrdiff_t>(from.size()); }
  void Shutdown() override {}
  void Close() override { wire_.closed = true; }
  bool IsClosed() const override { return wire_.closed; }
  std::optional<net::EndPoint> RemoteEndPoint() const override { return net::EndPoint{net::IpAddress::Loopback(), 9000}; }

 private:
  Wire& wire_;
};

class WireFactory : public net::SocketFactory {
 public:
  explicit WireFactory(Wire& wire) : wire_(wire) {}
  std::unique_ptr<net::Socket> Create(net::AddressFamily) override { return std::make_unique<WireSocket>(wire_); }

 private:
  Wire& wire_;
};

struct Bn {
  BIGNUM* p;
  explicit Bn(std::span<const uint8_t> bytes) : p(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr)) {}
  Bn() : p(BN_new()) {}
  ~Bn() { BN_free(p); }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(p)));
    BN_bn2bin(p, out.data());
    return out;
  }
};

net::RsaKeySet& Keys() {
  static net::RsaKeySet keys = [] {
    auto k = net::RsaKeySet::FromHex(kPrimeP, kPrimeQ);
    k.SetRandomSource(std::make_shared<net::PseudoRandomSource>(7));
    k.GenerateKeys();
    return k;
  }();
  return keys;
}

// value^exponent mod n, with OpenSSL.
std::vector<uint8_t> Power(std::span<const uint8_t> value, const std::vector<uint8_t>& exponent) {
  static BN_CTX* ctx = BN_CTX_new();
  const auto parts = Keys().GetKeyParts();
  Bn v(value), e(exponent), n(parts.Modulus), out;
  BN_mod_exp(out.p, v.p, e.p, n.p, ctx);
  return out.Bytes();
}

// The session key the reply carries, when it carries one.
std::optional<std::vector<uint8_t>> SessionKey(const std::vector<uint8_t>& reply) {
  if (reply.empty()) return std::nullopt;
  const auto parts = Keys().GetKeyParts();
  Bn c(reply), n(parts.Modulus);
  if (BN_cmp(c.p, n.p) >= 0) return std::nullopt;
  auto key = Power(reply, parts.D);
  if (key.size() != net::PacketCipher::KeySize) return std::nullopt;
  return key;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8), 0xF9, 0x7F};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Whether `cipher` enciphers as a cipher made from `key` does.
bool SameCipher(const net::PacketCipher& cipher, const std::vector<uint8_t>& key) {
  std::vector<uint8_t> a(37, 0x5A), b = a;
  net::PacketCipher::Encrypt(a, cipher);
  net::PacketCipher::Encrypt(b, net::PacketCipher(key));
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The connection logs every refused reply's exception to the standard output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  Keys();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Wire wire;
  WireFactory factory(wire);
  net::ConnectionConfig config{net::EndPoint{net::IpAddress::Loopback(), 9000}, true, 3};
  net::TcpConnection connection(config, factory, Keys());
  int connected = 0, failed = 0;
  connection.Connected.Subscribe([&](net::TcpConnection&, net::ConnectionEventArgs&) { ++connected; });
  connection.Failed.Subscribe([&](net::TcpConnection&, net::ConnectionEventArgs&) { ++failed; });
  connection.Connect();
  connection.Update();  // connected: the request is queued
  if (connected != 0 || failed != 0 || !connection.HasSocket()) std::abort();

  std::optional<std::vector<uint8_t>> key;  // the connection's session key so far
  size_t at = 0;
  while (at + 3 <= size && connection.HasSocket()) {
    const uint8_t kind = data[at];
    size_t len = data[at + 1] | data[at + 2] << 8;
    at += 3;
    len = std::min({len, size - at, size_t{net::PacketStream::MaxBodyLength}});
    std::vector<uint8_t> bytes(data + at, data + at + len);
    at += len;
    // What the connection will read once it has deciphered the body.
    const std::vector<uint8_t> reply = (kind & 1) ? Power(bytes, Keys().GetKeyParts().Exponent) : bytes;
    std::vector<uint8_t> body = reply;
    if (key && !body.empty()) net::PacketCipher::Encrypt(body, net::PacketCipher(*key));
    const std::optional<std::vector<uint8_t>> carried = SessionKey(reply);

    const net::PacketCipher* before = connection.Cipher();
    const int connectedBefore = connected;
    wire.reads.push_back(Frame(body));
    connection.Update();
    if (carried) {
      if (!connection.Cipher() || !SameCipher(*connection.Cipher(), *carried)) std::abort();
      if (connected != connectedBefore + 1 || failed != 0) std::abort();
      key = carried;
    } else if (key) {
      if (connection.Cipher() != before || connected != connectedBefore || failed != 0) std::abort();
    } else {
      if (failed != 1 || connection.HasSocket() || connection.Cipher() || connected != 0) std::abort();
    }
  }
  return 0;
}
