#include "net/PacketHeaderCodec.h"

#include <string>

#include "net/BigEndianBytes.h"

namespace net {

void DefaultHeaderCodec::WriteHeader(int64_t key, std::span<uint8_t> out) const {
  if (out.size() < static_cast<size_t>(Length))
    throw ByteIndexError("A packet header needs 4 bytes, the buffer has " + std::to_string(out.size()) + ".");
  const auto k = static_cast<uint64_t>(key);
  const auto length = static_cast<uint32_t>(k);
  const auto id = static_cast<uint32_t>(k >> 32);
  out[0] = static_cast<uint8_t>(length);
  out[1] = static_cast<uint8_t>(length >> 8);
  out[2] = static_cast<uint8_t>(id);
  out[3] = static_cast<uint8_t>(id >> 8);
}

int64_t DefaultHeaderCodec::ParseHeader(std::span<const uint8_t> buffer, size_t offset) const {
  if (offset > buffer.size() || buffer.size() - offset < static_cast<size_t>(Length))
    throw ByteIndexError("A packet header at " + std::to_string(offset) + " runs past the end of " +
                         std::to_string(buffer.size()) + " bytes.");
  const uint64_t length = buffer[offset] | static_cast<uint64_t>(buffer[offset + 1]) << 8;
  const uint64_t id = buffer[offset + 2] | static_cast<uint64_t>(buffer[offset + 3]) << 8;
  return static_cast<int64_t>(length | id << 32);
}

HeaderCodecRegistry& HeaderCodecRegistry::Instance() {
  static HeaderCodecRegistry registry;
  return registry;
}

}  // namespace net
