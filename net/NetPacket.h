#pragma once
// One framed packet: the 64-bit key (packet id << 32 | body length) and the body bytes.
#include <cstdint>
#include <vector>

namespace net {

struct NetPacket {
  int64_t Key = 0;
  std::vector<uint8_t> Body;

  static constexpr int64_t MakeKey(uint32_t id, uint32_t length) {
    return static_cast<int64_t>((static_cast<uint64_t>(id) << 32) | length);
  }
  uint32_t Id() const { return static_cast<uint32_t>(static_cast<uint64_t>(Key) >> 32); }
  uint32_t Length() const { return static_cast<uint32_t>(static_cast<uint64_t>(Key)); }
};

}  // namespace net
