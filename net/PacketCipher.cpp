#include "net/PacketCipher.h"

#include <string>

#include "net/BigEndianBytes.h"
#include "net/NetBuildSettings.h"

namespace net {

PacketCipher::PacketCipher(std::span<const uint8_t> key, int cycles) : cycles_(cycles) {
  if (key.size() != KeySize) throw PacketCipherError(std::string(settings::kCipherKeyLengthMessage));
  if (cycles < 1 || cycles > MaxCycles) throw PacketCipherError(std::string(settings::kCipherCyclesMessage));
  for (size_t i = 0; i < 4; ++i) keyWords_[i] = BigEndianBytes::ReadUInt32(key, 4 * i);
  uint32_t sum = 0;
  for (int i = 0; i < cycles; ++i) {
    scheduleA_[i] = sum + keyWords_[sum & 3];
    sum += Delta;
    scheduleB_[i] = sum + keyWords_[(sum >> 11) & 3];
  }
}

// Standard XTEA: the schedule value is xor-ed into the mixed half before it is added.
void PacketCipher::Encrypt(std::span<uint8_t> data, const PacketCipher& cipher) {
  const size_t blocks = data.size() / BlockSize;
  for (size_t j = 0; j < blocks; ++j) {
    const size_t at = j * BlockSize;
    uint32_t l = BigEndianBytes::ReadUInt32(data, at);
    uint32_t r = BigEndianBytes::ReadUInt32(data, at + 4);
    for (int i = 0; i < cipher.cycles_; ++i) {
      l += (((r << 4) ^ (r >> 5)) + r) ^ cipher.scheduleA_[i];
      r += (((l << 4) ^ (l >> 5)) + l) ^ cipher.scheduleB_[i];
    }
    BigEndianBytes::WriteUInt32(l, data, at);
    BigEndianBytes::WriteUInt32(r, data, at + 4);
  }
}

void PacketCipher::Decrypt(std::span<uint8_t> data, const PacketCipher& cipher) {
  const size_t blocks = data.size() / BlockSize;
  for (size_t j = 0; j < blocks; ++j) {
    const size_t at = j * BlockSize;
    uint32_t l = BigEndianBytes::ReadUInt32(data, at);
    uint32_t r = BigEndianBytes::ReadUInt32(data, at + 4);
    for (int i = cipher.cycles_ - 1; i >= 0; --i) {
      r -= (((l << 4) ^ (l >> 5)) + l) ^ cipher.scheduleB_[i];
      l -= (((r << 4) ^ (r >> 5)) + r) ^ cipher.scheduleA_[i];
    }
    BigEndianBytes::WriteUInt32(l, data, at);
    BigEndianBytes::WriteUInt32(r, data, at + 4);
  }
}

}  // namespace net
