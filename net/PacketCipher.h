#pragma once
// The block cipher over packet bodies of a keyed connection: XTEA with 8 cycles (16 rounds),
// big-endian words, each whole 8-byte block on its own, the bytes after the last whole block
// left plain. Bodies are changed in place; the round keys are computed once per key.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace net {

// A key that is not 16 bytes, or a cycle count out of range.
class PacketCipherError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class PacketCipher {
 public:
  static constexpr int Cycles = 8;
  static constexpr int MaxCycles = 64;
  static constexpr uint32_t Delta = 0x9E3779B9u;
  static constexpr size_t BlockSize = 8;
  static constexpr size_t KeySize = 16;

  // `cycles` other than 8 exist for checking the block function against standard XTEA (32).
  explicit PacketCipher(std::span<const uint8_t> key, int cycles = Cycles);

  static void Encrypt(std::span<uint8_t> data, const PacketCipher& cipher);
  static void Decrypt(std::span<uint8_t> data, const PacketCipher& cipher);

  const std::array<uint32_t, 4>& KeyWords() const { return keyWords_; }
  std::span<const uint32_t> ScheduleA() const { return {scheduleA_.data(), static_cast<size_t>(cycles_)}; }
  std::span<const uint32_t> ScheduleB() const { return {scheduleB_.data(), static_cast<size_t>(cycles_)}; }
  int CycleCount() const { return cycles_; }

 private:
  std::array<uint32_t, 4> keyWords_{};
  std::array<uint32_t, MaxCycles> scheduleA_{};
  std::array<uint32_t, MaxCycles> scheduleB_{};
  int cycles_;
};

}  // namespace net
