#pragma once
// The block loops behind PacketCipher: blocks are independent, so they run several at a time in
// SIMD lanes (SSE2, always there on x86-64; AVX2, chosen at run time where the processor has it)
// with a one-block loop for what is left. Every engine gives the same bytes; tests run each one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace net {

enum class CipherLanes { Scalar, Sse2, Avx2 };

struct CipherRounds {
  const uint32_t* scheduleA;
  const uint32_t* scheduleB;
  int cycles;
};

// The widest engine this processor runs (chosen once).
CipherLanes BestCipherLanes();
// The engines this processor runs, narrowest first.
std::vector<CipherLanes> AvailableCipherLanes();

// Whole 8-byte blocks of `data` in place with the given engine (one this processor runs); the tail
// after the last whole block is left alone.
void EncryptBlocks(CipherLanes lanes, std::span<uint8_t> data, const CipherRounds& rounds);
void DecryptBlocks(CipherLanes lanes, std::span<uint8_t> data, const CipherRounds& rounds);

}  // namespace net
