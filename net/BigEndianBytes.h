#pragma once
// 32-bit big-endian word reads and writes over byte buffers, checked against the buffer's end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace net {

// An index past the end of a byte buffer.
class ByteIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

struct BigEndianBytes {
  static uint32_t ReadUInt32(std::span<const uint8_t> bytes, size_t offset);
  // Writes the four bytes in order, each checked just before it is written.
  static void WriteUInt32(uint32_t value, std::span<uint8_t> bytes, size_t offset);
};

}  // namespace net
