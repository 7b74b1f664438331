#pragma once
// The packet header: an exchangeable codec, the 4-byte one the game servers speak (body length
// then packet id, each unsigned 16-bit little-endian), and the registry every stream takes its
// codec from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace net {

class IPacketHeaderCodec {
 public:
  virtual ~IPacketHeaderCodec() = default;
  virtual int HeaderLength() const = 0;
  // Writes HeaderLength() bytes at the start of `out` (ByteIndexError when it is shorter).
  virtual void WriteHeader(int64_t key, std::span<uint8_t> out) const = 0;
  // The key of the header at `offset`; ByteIndexError when the header runs past the end.
  virtual int64_t ParseHeader(std::span<const uint8_t> buffer, size_t offset) const = 0;

  std::vector<uint8_t> WriteHeader(int64_t key) const {
    std::vector<uint8_t> out(static_cast<size_t>(HeaderLength()));
    WriteHeader(key, out);
    return out;
  }
};

class DefaultHeaderCodec final : public IPacketHeaderCodec {
 public:
  static constexpr int Length = 4;
  int HeaderLength() const override { return Length; }
  // Only the low 16 bits of the length and of the id reach the header.
  void WriteHeader(int64_t key, std::span<uint8_t> out) const override;
  int64_t ParseHeader(std::span<const uint8_t> buffer, size_t offset) const override;
  using IPacketHeaderCodec::WriteHeader;
};

class HeaderCodecRegistry {
 public:
  static HeaderCodecRegistry& Instance();
  const IPacketHeaderCodec& Codec() const { return codec_; }

 private:
  HeaderCodecRegistry() = default;
  DefaultHeaderCodec codec_;
};

}  // namespace net
