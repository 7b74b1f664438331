#pragma once
// A loopback game server for the tests: it speaks the game-server protocol from the server's
// side over real sockets on 127.0.0.1. Its half of the key exchange uses OpenSSL's BN and its
// packet cipher is a separate XTEA of its own, so the client's arithmetic and cipher are
// checked against independent code. It never blocks: Pump does one pass and returns.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "net/Socket.h"

namespace nettest {

struct PeerPacket {
  uint16_t id = 0;
  std::vector<uint8_t> body;  // deciphered when the session is keyed
};

class TestGameServer {
 public:
  // With `keyExchange` it answers 0x7FF8 with 0x7FF9 and enciphers everything after that.
  explicit TestGameServer(bool keyExchange = true);
  ~TestGameServer();
  TestGameServer(const TestGameServer&) = delete;
  TestGameServer& operator=(const TestGameServer&) = delete;

  net::EndPoint EndPoint() const { return {net::IpAddress::Loopback(), port_}; }

  // Accepts a client, reads and handles every complete packet, writes what is queued.
  void Pump();

  // Queues a packet to the client, enciphered with the session key once there is one.
  void Send(uint16_t id, std::vector<uint8_t> body);
  // Queues bytes as they are, outside the framing (for headers a client must refuse).
  void SendRaw(std::vector<uint8_t> bytes) { outbox_.insert(outbox_.end(), bytes.begin(), bytes.end()); }
  // Sends a new 0x7FF9 with a fresh session key (enciphered under the current one).
  void Rekey();
  // Closes the client's connection (orderly: the client reads the end of stream).
  void CloseClient();

  // Called for every application packet the client sends; the default answers nothing.
  std::function<void(TestGameServer&, const PeerPacket&)> onPacket;

  bool HasClient() const { return client_ >= 0; }
  bool Keyed() const { return !sessionKey_.empty(); }
  const std::vector<uint8_t>& SessionKey() const { return sessionKey_; }
  const std::vector<uint8_t>& RawReceived() const { return raw_; }
  const std::vector<PeerPacket>& Received() const { return received_; }
  // The client's public key from its handshake request, most significant byte first.
  const std::vector<uint8_t>& ClientModulus() const { return modulus_; }
  const std::vector<uint8_t>& ClientExponent() const { return exponent_; }
  int HandshakeRequests() const { return handshakes_; }
  // Session keys are drawn from here when set (16 bytes each), else at random.
  std::function<std::vector<uint8_t>()> nextSessionKey;

  // The server's own 8-cycle XTEA over whole 8-byte blocks, big-endian words.
  static void Encipher(std::vector<uint8_t>& data, const std::vector<uint8_t>& key);
  static void Decipher(std::vector<uint8_t>& data, const std::vector<uint8_t>& key);

 private:
  void Handle(uint16_t id, std::vector<uint8_t> body);
  void AnswerHandshake(const std::vector<uint8_t>& body);
  void Queue(uint16_t id, const std::vector<uint8_t>& body);

  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
  bool keyExchange_;
  std::vector<uint8_t> inbox_, outbox_, raw_;
  std::vector<uint8_t> sessionKey_, modulus_, exponent_;
  std::vector<PeerPacket> received_;
  int handshakes_ = 0;
};

// A port on 127.0.0.1 with nothing listening on it (connects are refused).
uint16_t UnusedLoopbackPort();

// Calls `step` until `done` holds or `limit` passes, with a short pause between rounds.
bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

}  // namespace nettest
