#include "net/PacketCipher.h"

#include <string>

#include "net/BigEndianBytes.h"
#include "net/NetBuildSettings.h"
#include "net/PacketCipherLanes.h"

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

// Standard XTEA: the schedule value is xor-ed into the mixed half before it is added. The block
// loops (SIMD lanes where the processor has them) are in PacketCipherLanes.
void PacketCipher::Encrypt(std::span<uint8_t> data, const PacketCipher& cipher) {
  EncryptBlocks(BestCipherLanes(), data, {cipher.scheduleA_.data(), cipher.scheduleB_.data(), cipher.cycles_});
}

void PacketCipher::Decrypt(std::span<uint8_t> data, const PacketCipher& cipher) {
  DecryptBlocks(BestCipherLanes(), data, {cipher.scheduleA_.data(), cipher.scheduleB_.data(), cipher.cycles_});
}

}  // namespace net
