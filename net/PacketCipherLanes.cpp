#include "net/PacketCipherLanes.h"

#if defined(__x86_64__) || defined(__i386__)
#define REELHOST_CIPHER_X86 1
#include <immintrin.h>
#endif

namespace net {

namespace {

inline uint32_t LoadBe(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

inline void StoreBe(uint32_t v, uint8_t* p) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// ---- one block at a time ----

void EncryptScalar(uint8_t* p, size_t blocks, const CipherRounds& k) {
  for (size_t j = 0; j < blocks; ++j, p += 8) {
    uint32_t l = LoadBe(p), r = LoadBe(p + 4);
    for (int i = 0; i < k.cycles; ++i) {
      l += (((r << 4) ^ (r >> 5)) + r) ^ k.scheduleA[i];
      r += (((l << 4) ^ (l >> 5)) + l) ^ k.scheduleB[i];
    }
    StoreBe(l, p);
    StoreBe(r, p + 4);
  }
}

void DecryptScalar(uint8_t* p, size_t blocks, const CipherRounds& k) {
  for (size_t j = 0; j < blocks; ++j, p += 8) {
    uint32_t l = LoadBe(p), r = LoadBe(p + 4);
    for (int i = k.cycles - 1; i >= 0; --i) {
      r -= (((l << 4) ^ (l >> 5)) + l) ^ k.scheduleB[i];
      l -= (((r << 4) ^ (r >> 5)) + r) ^ k.scheduleA[i];
    }
    StoreBe(l, p);
    StoreBe(r, p + 4);
  }
}

#ifdef REELHOST_CIPHER_X86

// ---- SSE2: four blocks per register, two registers per step ----

inline __m128i Bswap128(__m128i x) {
  x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  x = _mm_shufflelo_epi16(x, 0xB1);
  return _mm_shufflehi_epi16(x, 0xB1);
}

inline __m128i Mix128(__m128i v) {
  return _mm_add_epi32(_mm_xor_si128(_mm_slli_epi32(v, 4), _mm_srli_epi32(v, 5)), v);
}

// Blocks [L0 R0 L1 R1] [L2 R2 L3 R3] become [L0 L1 L2 L3] and [R0 R1 R2 R3], and back.
inline void Split128(const uint8_t* p, __m128i& l, __m128i& r) {
  __m128i a = Bswap128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  __m128i b = Bswap128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
  a = _mm_shuffle_epi32(a, 0xD8);
  b = _mm_shuffle_epi32(b, 0xD8);
  l = _mm_unpacklo_epi64(a, b);
  r = _mm_unpackhi_epi64(a, b);
}

inline void Join128(uint8_t* p, __m128i l, __m128i r) {
  __m128i a = _mm_shuffle_epi32(_mm_unpacklo_epi64(l, r), 0xD8);
  __m128i b = _mm_shuffle_epi32(_mm_unpackhi_epi64(l, r), 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Bswap128(a));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), Bswap128(b));
}

size_t EncryptSse2(uint8_t* p, size_t blocks, const CipherRounds& k) {
  size_t done = 0;
  for (; done + 8 <= blocks; done += 8, p += 64) {
    __m128i l0, r0, l1, r1;
    Split128(p, l0, r0);
    Split128(p + 32, l1, r1);
    for (int i = 0; i < k.cycles; ++i) {
      const __m128i a = _mm_set1_epi32(static_cast<int>(k.scheduleA[i]));
      const __m128i b = _mm_set1_epi32(static_cast<int>(k.scheduleB[i]));
      l0 = _mm_add_epi32(l0, _mm_xor_si128(Mix128(r0), a));
      l1 = _mm_add_epi32(l1, _mm_xor_si128(Mix128(r1), a));
      r0 = _mm_add_epi32(r0, _mm_xor_si128(Mix128(l0), b));
      r1 = _mm_add_epi32(r1, _mm_xor_si128(Mix128(l1), b));
    }
    Join128(p, l0, r0);
    Join128(p + 32, l1, r1);
  }
  return done;
}

size_t DecryptSse2(uint8_t* p, size_t blocks, const CipherRounds& k) {
  size_t done = 0;
  for (; done + 8 <= blocks; done += 8, p += 64) {
    __m128i l0, r0, l1, r1;
    Split128(p, l0, r0);
    Split128(p + 32, l1, r1);
    for (int i = k.cycles - 1; i >= 0; --i) {
      const __m128i a = _mm_set1_epi32(static_cast<int>(k.scheduleA[i]));
      const __m128i b = _mm_set1_epi32(static_cast<int>(k.scheduleB[i]));
      r0 = _mm_sub_epi32(r0, _mm_xor_si128(Mix128(l0), b));
      r1 = _mm_sub_epi32(r1, _mm_xor_si128(Mix128(l1), b));
      l0 = _mm_sub_epi32(l0, _mm_xor_si128(Mix128(r0), a));
      l1 = _mm_sub_epi32(l1, _mm_xor_si128(Mix128(r1), a));
    }
    Join128(p, l0, r0);
    Join128(p + 32, l1, r1);
  }
  return done;
}

// ---- AVX2: eight blocks per register, two registers per step ----

#define REELHOST_AVX2 __attribute__((target("avx2")))

REELHOST_AVX2 inline __m256i Bswap256(__m256i x) {
  const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                         3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm256_shuffle_epi8(x, order);
}

REELHOST_AVX2 inline __m256i Mix256(__m256i v) {
  return _mm256_add_epi32(_mm256_xor_si256(_mm256_slli_epi32(v, 4), _mm256_srli_epi32(v, 5)), v);
}

// The same split as SSE2's in each 128-bit half; the lanes' block order differs from the
// memory order, which is fine since Join undoes it exactly.
REELHOST_AVX2 inline void Split256(const uint8_t* p, __m256i& l, __m256i& r) {
  __m256i a = Bswap256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  __m256i b = Bswap256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
  a = _mm256_shuffle_epi32(a, 0xD8);
  b = _mm256_shuffle_epi32(b, 0xD8);
  l = _mm256_unpacklo_epi64(a, b);
  r = _mm256_unpackhi_epi64(a, b);
}

REELHOST_AVX2 inline void Join256(uint8_t* p, __m256i l, __m256i r) {
  __m256i a = _mm256_shuffle_epi32(_mm256_unpacklo_epi64(l, r), 0xD8);
  __m256i b = _mm256_shuffle_epi32(_mm256_unpackhi_epi64(l, r), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), Bswap256(a));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), Bswap256(b));
}

REELHOST_AVX2 size_t EncryptAvx2(uint8_t* p, size_t blocks, const CipherRounds& k) {
  size_t done = 0;
  for (; done + 16 <= blocks; done += 16, p += 128) {
    __m256i l0, r0, l1, r1;
    Split256(p, l0, r0);
    Split256(p + 64, l1, r1);
    for (int i = 0; i < k.cycles; ++i) {
      const __m256i a = _mm256_set1_epi32(static_cast<int>(k.scheduleA[i]));
      const __m256i b = _mm256_set1_epi32(static_cast<int>(k.scheduleB[i]));
      l0 = _mm256_add_epi32(l0, _mm256_xor_si256(Mix256(r0), a));
      l1 = _mm256_add_epi32(l1, _mm256_xor_si256(Mix256(r1), a));
      r0 = _mm256_add_epi32(r0, _mm256_xor_si256(Mix256(l0), b));
      r1 = _mm256_add_epi32(r1, _mm256_xor_si256(Mix256(l1), b));
    }
    Join256(p, l0, r0);
    Join256(p + 64, l1, r1);
  }
  return done;
}

REELHOST_AVX2 size_t DecryptAvx2(uint8_t* p, size_t blocks, const CipherRounds& k) {
  size_t done = 0;
  for (; done + 16 <= blocks; done += 16, p += 128) {
    __m256i l0, r0, l1, r1;
    Split256(p, l0, r0);
    Split256(p + 64, l1, r1);
    for (int i = k.cycles - 1; i >= 0; --i) {
      const __m256i a = _mm256_set1_epi32(static_cast<int>(k.scheduleA[i]));
      const __m256i b = _mm256_set1_epi32(static_cast<int>(k.scheduleB[i]));
      r0 = _mm256_sub_epi32(r0, _mm256_xor_si256(Mix256(l0), b));
      r1 = _mm256_sub_epi32(r1, _mm256_xor_si256(Mix256(l1), b));
      l0 = _mm256_sub_epi32(l0, _mm256_xor_si256(Mix256(r0), a));
      l1 = _mm256_sub_epi32(l1, _mm256_xor_si256(Mix256(r1), a));
    }
    Join256(p, l0, r0);
    Join256(p + 64, l1, r1);
  }
  return done;
}

#endif  // REELHOST_CIPHER_X86

}  // namespace

CipherLanes BestCipherLanes() {
#ifdef REELHOST_CIPHER_X86
  static const CipherLanes best =
      __builtin_cpu_supports("avx2") ? CipherLanes::Avx2 : CipherLanes::Sse2;
  return best;
#else
  return CipherLanes::Scalar;
#endif
}

std::vector<CipherLanes> AvailableCipherLanes() {
  std::vector<CipherLanes> lanes{CipherLanes::Scalar};
#ifdef REELHOST_CIPHER_X86
  lanes.push_back(CipherLanes::Sse2);
  if (BestCipherLanes() == CipherLanes::Avx2) lanes.push_back(CipherLanes::Avx2);
#endif
  return lanes;
}

// Each engine takes the widest runs it can; narrower engines finish what is left.
void EncryptBlocks(CipherLanes lanes, std::span<uint8_t> data, const CipherRounds& rounds) {
  uint8_t* p = data.data();
  size_t blocks = data.size() / 8;
#ifdef REELHOST_CIPHER_X86
  size_t done = 0;
  if (lanes == CipherLanes::Avx2) {
    done = EncryptAvx2(p, blocks, rounds);
    p += 8 * done;
    blocks -= done;
  }
  if (lanes != CipherLanes::Scalar) {
    done = EncryptSse2(p, blocks, rounds);
    p += 8 * done;
    blocks -= done;
  }
#else
  (void)lanes;
#endif
  EncryptScalar(p, blocks, rounds);
}

void DecryptBlocks(CipherLanes lanes, std::span<uint8_t> data, const CipherRounds& rounds) {
  uint8_t* p = data.data();
  size_t blocks = data.size() / 8;
#ifdef REELHOST_CIPHER_X86
  size_t done = 0;
  if (lanes == CipherLanes::Avx2) {
    done = DecryptAvx2(p, blocks, rounds);
    p += 8 * done;
    blocks -= done;
  }
  if (lanes != CipherLanes::Scalar) {
    done = DecryptSse2(p, blocks, rounds);
    p += 8 * done;
    blocks -= done;
  }
#else
  (void)lanes;
#endif
  DecryptScalar(p, blocks, rounds);
}

}  // namespace net
