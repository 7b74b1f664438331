#pragma once
// The scripts' way to the game servers: an engine component and singleton with three connection
// slots. Slots 1 and 2 run the key exchange when UseHandshake is set (the default); slot 3 never
// does, reports its opening and closing to one status callback, and is closed on request at the
// next frame. Slots 1 and 2 call their connected callback with true when keyed (or connected)
// and with false when the connection is lost: closed or reset by the peer, refused to the end,
// a frame the receiver refuses, an unusable key reply. Every callback runs inside Update, on the main thread. The hub knows nothing of
// Lua: the binding hands it callbacks that check their script function is still alive.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "net/RsaKeySet.h"
#include "net/Socket.h"
#include "net/TcpConnection.h"

namespace net {

// A host name that does not resolve.
class HostResolutionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A send without a body or with a packet id outside 0..65535, or a port outside 0..65535.
class ConnectionHubError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class ConnectionHub : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ConnectionHub";
  std::string_view TypeName() const override { return kTypeName; }

  using ConnectedCallback = std::function<void(bool connected)>;
  using StatusCallback = std::function<void(bool connected)>;
  using PacketCallback = std::function<void(uint32_t id, const std::vector<uint8_t>& body)>;

  // The latest hub that woke, while it lives.
  static ConnectionHub* Instance();

  // The key-exchange setting of slots 1 and 2.
  bool UseHandshake = true;

  void Awake() override;
  void Update() override;
  // Closes the three slots when the hub is torn down.
  void OnDestroy() override { CloseAll(); }

  void ConnectSlot1(std::string_view host, int port, ConnectedCallback onConnected, PacketCallback onPacket);
  void SendSlot1(int64_t id, std::optional<std::vector<uint8_t>> body);
  void CloseSlot1();
  void ConnectSlot2(std::string_view host, int port, ConnectedCallback onConnected, PacketCallback onPacket);
  void SendSlot2(int64_t id, std::optional<std::vector<uint8_t>> body);
  void CloseSlot2();
  void ConnectSlot3(std::string_view host, int port, StatusCallback onStatus, PacketCallback onPacket);
  void SendSlot3(int64_t id, std::optional<std::vector<uint8_t>> body);
  // Slot 3 closes at the end of the next Update (also from inside its own callbacks).
  void RequestCloseSlot3() { closeRequest3_ = true; }
  void CloseSlot3();
  void CloseAll();

  // An IP literal as it is, otherwise the first address of a DNS lookup (which blocks).
  static IpAddress ResolveHost(std::string_view host);

  // Wiring for the host and tests: where sockets come from and which key set the key exchange
  // uses (by default the process's, whose primes are read from the settings when first needed).
  void SetSocketFactory(SocketFactory* sockets) { sockets_ = sockets; }
  void SetKeys(RsaKeySet* keys) { keys_ = keys; }
  const TcpConnection* SlotConnection(int slot) const;
  bool CloseRequested() const { return closeRequest3_; }

 private:
  struct Slot {
    std::shared_ptr<TcpConnection> connection;
    // Bumped by every connect: events of a replaced connection are dropped.
    uint64_t generation = 0;
    ConnectedCallback onConnected;
    StatusCallback onStatus;
    PacketCallback onPacket;
    std::vector<std::pair<ConnectionEventHandler*, int>> subscriptions;
  };

  void ConnectKeyedSlot(Slot& slot, std::string_view host, int port, ConnectedCallback onConnected,
                        PacketCallback onPacket);
  void SendOn(Slot& slot, int64_t id, std::optional<std::vector<uint8_t>> body);
  void CloseKeyedSlot(Slot& slot);
  std::shared_ptr<TcpConnection> MakeConnection(std::string_view host, int port, bool handshake);
  RsaKeySet& Keys();

  std::array<Slot, 3> slots_;
  bool closeRequest3_ = false;
  SocketFactory* sockets_ = nullptr;
  RsaKeySet* keys_ = nullptr;
};

}  // namespace net
