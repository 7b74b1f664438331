#include "net/BigEndianBytes.h"

#include <string>

namespace net {

namespace {
[[noreturn]] void Throw(size_t index, size_t size) {
  throw ByteIndexError("Index " + std::to_string(index) + " is outside a buffer of " + std::to_string(size) +
                       " bytes.");
}
}  // namespace

uint32_t BigEndianBytes::ReadUInt32(std::span<const uint8_t> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) Throw(offset + 3, bytes.size());
  return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<uint32_t>(bytes[offset + 2]) << 8 | static_cast<uint32_t>(bytes[offset + 3]);
}

void BigEndianBytes::WriteUInt32(uint32_t value, std::span<uint8_t> bytes, size_t offset) {
  for (size_t i = 0; i < 4; ++i) {
    if (offset + i >= bytes.size()) Throw(offset + i, bytes.size());
    bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  }
}

}  // namespace net
