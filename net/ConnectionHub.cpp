#include "net/ConnectionHub.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "core/settings/HostSettings.h"
#include "engine/Debug.h"
#include "net/NetBuildSettings.h"

namespace net {

namespace s = settings;
using engine::Debug;

namespace {
engine::Ref<ConnectionHub>& InstanceRef() {
  static engine::Ref<ConnectionHub> instance;
  return instance;
}
}  // namespace

ConnectionHub* ConnectionHub::Instance() { return InstanceRef().get(); }

void ConnectionHub::Awake() {
  ConnectionHub* current = Instance();
  if (current && current != this) Debug::LogError(s::kHubDuplicateLine, this);
  InstanceRef() = engine::Ref<ConnectionHub>::FromRaw(this);
}

const TcpConnection* ConnectionHub::SlotConnection(int slot) const {
  if (slot < 1 || slot > 3) return nullptr;
  return slots_[static_cast<size_t>(slot - 1)].connection.get();
}

void ConnectionHub::Update() {
  for (Slot& slot : slots_) {
    // Held here, so a callback that closes or reconnects this slot cannot free the connection
    // while it is still inside its update.
    const std::shared_ptr<TcpConnection> connection = slot.connection;
    if (connection) connection->Update();
  }
  if (closeRequest3_) CloseSlot3();
}

IpAddress ConnectionHub::ResolveHost(std::string_view host) {
  if (auto literal = IpAddress::Parse(host)) return *literal;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string name(host);
  const int rc = name.empty() ? EAI_NONAME : ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  std::optional<IpAddress> found;
  if (rc == 0) {
    for (addrinfo* a = list; a && !found; a = a->ai_next) {
      if (a->ai_family == AF_INET) {
        std::array<uint8_t, 4> b;
        std::memcpy(b.data(), &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
        found = IpAddress::FromV4(b);
      } else if (a->ai_family == AF_INET6) {
        std::array<uint8_t, 16> b;
        std::memcpy(b.data(), &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
        found = IpAddress::FromV6(b);
      }
    }
    ::freeaddrinfo(list);
  }
  if (!found) throw HostResolutionError(std::string(s::kResolveErrorMessage) + name);
  return *found;
}

RsaKeySet& ConnectionHub::Keys() {
  RsaKeySet& keys = keys_ ? *keys_ : RsaKeySet::Instance();
  // The process's primes come from the settings, read when the key exchange first needs them.
  if (!keys.HasPrimes() && !keys.HasKeys()) {
    const auto& settings = core::HostSettings::Instance();
    const std::string p = settings.Require(s::kPrimePSetting);
    const std::string q = settings.Require(s::kPrimeQSetting);
    keys.SetPrimesFromHex(p, q);
  }
  return keys;
}

std::shared_ptr<TcpConnection> ConnectionHub::MakeConnection(std::string_view host, int port, bool handshake) {
  const IpAddress address = ResolveHost(host);
  if (port < 0 || port > 65535) throw ConnectionHubError(std::string(s::kBadPortMessage) + std::to_string(port));
  ConnectionConfig config{EndPoint{address, static_cast<uint16_t>(port)}, handshake};
  SocketFactory& sockets = sockets_ ? *sockets_ : PosixSocketFactory::Instance();
  if (handshake) return std::make_shared<TcpConnection>(config, sockets, Keys());
  return std::make_shared<TcpConnection>(config, sockets, keys_ ? *keys_ : RsaKeySet::Instance());
}

// ---- slots 1 and 2 ----

void ConnectionHub::CloseKeyedSlot(Slot& slot) {
  if (slot.connection) {
    slot.connection->Close();
    slot.connection.reset();
  }
}

void ConnectionHub::ConnectKeyedSlot(Slot& slot, std::string_view host, int port, ConnectedCallback onConnected,
                                     PacketCallback onPacket) {
  CloseKeyedSlot(slot);
  const uint64_t generation = ++slot.generation;
  slot.onConnected = std::move(onConnected);
  slot.onPacket = std::move(onPacket);
  slot.connection = MakeConnection(host, port, UseHandshake);
  TcpConnection& c = *slot.connection;
  auto connected = [&slot, generation](bool up) {
    if (slot.generation == generation && slot.onConnected) slot.onConnected(up);
  };
  c.Connected.Subscribe([connected](TcpConnection&, ConnectionEventArgs&) { connected(true); });
  // A lost connection is reported like slot 3's, so a script never waits on a dead one.
  c.Closed.Subscribe([connected](TcpConnection&, ConnectionEventArgs&) { connected(false); });
  c.Failed.Subscribe([connected](TcpConnection&, ConnectionEventArgs&) { connected(false); });
  c.PacketReceived.Subscribe([&slot, generation](TcpConnection&, ConnectionEventArgs& args) {
    // Closing the slot keeps its callbacks, so the rest of this read still arrives.
    if (slot.generation == generation && slot.onPacket) slot.onPacket(args.Packet->Id(), args.Packet->Body);
  });
  c.Connect();
}

void ConnectionHub::ConnectSlot1(std::string_view host, int port, ConnectedCallback onConnected,
                                 PacketCallback onPacket) {
  ConnectKeyedSlot(slots_[0], host, port, std::move(onConnected), std::move(onPacket));
}
void ConnectionHub::ConnectSlot2(std::string_view host, int port, ConnectedCallback onConnected,
                                 PacketCallback onPacket) {
  ConnectKeyedSlot(slots_[1], host, port, std::move(onConnected), std::move(onPacket));
}
void ConnectionHub::CloseSlot1() { CloseKeyedSlot(slots_[0]); }
void ConnectionHub::CloseSlot2() { CloseKeyedSlot(slots_[1]); }

void ConnectionHub::SendOn(Slot& slot, int64_t id, std::optional<std::vector<uint8_t>> body) {
  if (!body) throw ConnectionHubError(std::string(s::kMissingBodyMessage));
  // The header holds 16 bits of id: a wider one would go out as another packet.
  if (id < 0 || id > 0xFFFF) throw ConnectionHubError(std::string(s::kBadPacketIdMessage) + std::to_string(id));
  PacketStream::CheckBodyLength(static_cast<uint32_t>(id), body->size());
  if (!slot.connection) return;
  const int64_t key =
      static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(body->size()));
  slot.connection->Send(key, *body);
}

void ConnectionHub::SendSlot1(int64_t id, std::optional<std::vector<uint8_t>> body) {
  SendOn(slots_[0], id, std::move(body));
}
void ConnectionHub::SendSlot2(int64_t id, std::optional<std::vector<uint8_t>> body) {
  SendOn(slots_[1], id, std::move(body));
}

// ---- slot 3 ----

void ConnectionHub::ConnectSlot3(std::string_view host, int port, StatusCallback onStatus, PacketCallback onPacket) {
  CloseSlot3();
  Slot& slot = slots_[2];
  const uint64_t generation = ++slot.generation;
  slot.connection = MakeConnection(host, port, false);
  TcpConnection& c = *slot.connection;
  auto status = [&slot, generation](bool up) {
    if (slot.generation == generation && slot.onStatus) slot.onStatus(up);
  };
  slot.subscriptions = {
      {&c.Connected, c.Connected.Subscribe([status](TcpConnection&, ConnectionEventArgs&) {
         Debug::Log(s::kSlot3ConnectedLine);
         status(true);
       })},
      {&c.Closed, c.Closed.Subscribe([status](TcpConnection&, ConnectionEventArgs&) {
         Debug::Log(s::kSlot3ClosedLine);
         status(false);
       })},
      // A connection that fails (reset, refused to the end) is lost as much as a closed one.
      {&c.Failed, c.Failed.Subscribe([status](TcpConnection&, ConnectionEventArgs&) {
         Debug::Log(s::kSlot3ClosedLine);
         status(false);
       })},
      {&c.PacketReceived, c.PacketReceived.Subscribe([&slot, generation](TcpConnection&, ConnectionEventArgs& args) {
         Debug::Log(std::string(s::kSlot3PacketLine) + std::to_string(args.Packet->Id()));
         if (slot.generation == generation && slot.onPacket) slot.onPacket(args.Packet->Id(), args.Packet->Body);
       })},
  };
  slot.onStatus = std::move(onStatus);
  slot.onPacket = std::move(onPacket);
  c.Connect();
}

void ConnectionHub::SendSlot3(int64_t id, std::optional<std::vector<uint8_t>> body) {
  Debug::Log(std::string(s::kSlot3SendLine) + std::to_string(id));
  SendOn(slots_[2], id, std::move(body));
}

void ConnectionHub::CloseSlot3() {
  Slot& slot = slots_[2];
  if (slot.connection) {
    for (auto& [event, token] : slot.subscriptions) event->Unsubscribe(token);
    // A connection still connecting is dropped without the close; dropping it releases its
    // socket as soon as nothing runs inside it.
    if (slot.connection->IsReady()) slot.connection->Close();
  }
  slot.subscriptions.clear();
  slot.connection.reset();
  slot.onStatus = nullptr;
  slot.onPacket = nullptr;
  closeRequest3_ = false;
}

void ConnectionHub::CloseAll() {
  for (Slot& slot : slots_) {
    if (slot.connection) {
      slot.connection->Close();
      slot.connection.reset();
    }
  }
}

}  // namespace net
