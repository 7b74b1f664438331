#include "net/MontgomeryPower.h"

#include <array>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

// The limb loops are short and fixed per modulus size: unrolled, they keep the carries in
// registers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3", "unroll-loops")
#endif

namespace net {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr int kMaxLimbs = MontgomeryLimbs(kMontgomeryMaxWords);
constexpr int kWindow = 5;
using Limbs = std::array<u64, kMaxLimbs>;

void ToLimbs(std::span<const uint32_t> words, Limbs& out) {
  out.fill(0);
  for (size_t i = 0; i < words.size(); ++i)
    out[i / 2] |= static_cast<u64>(words[i]) << (32 * (i % 2));
}

// -n^-1 mod 2^64 for odd n (Newton's iteration: each step doubles the correct low bits).
u64 NegInverse(u64 n) {
  u64 x = n;  // n * n == 1 mod 8: three bits
  for (int i = 0; i < 5; ++i) x *= 2 - n * x;
  return ~x + 1;
}

// ---- one row: r[0..len) += a[0..len) * b, returning the carry limb ----

inline u64 AddMulPortable(u64* r, const u64* a, long len, u64 b) {
  u64 c = 0;
  for (long j = 0; j < len; ++j) {
    const u128 s = static_cast<u128>(a[j]) * b + r[j] + c;
    r[j] = static_cast<u64>(s);
    c = static_cast<u64>(s >> 64);
  }
  return c;
}

#if defined(__x86_64__)
// MULX with two carry chains (ADCX for the product's high limbs, ADOX for r): the form the
// processor's multi-precision extensions exist for. Only called where the processor has them.
inline u64 AddMulAdx(u64* r, const u64* a, long len, u64 b) {
  u64 carry, lo, hi;
  asm volatile(
      "xor %k[c], %k[c]\n\t"  // carry 0; clears CF and OF
      "1:\n\t"
      "mulx (%[a]), %[lo], %[hi]\n\t"
      "adcx %[c], %[lo]\n\t"
      "adox (%[r]), %[lo]\n\t"
      "mov %[lo], (%[r])\n\t"
      "mov %[hi], %[c]\n\t"
      "lea 8(%[a]), %[a]\n\t"
      "lea 8(%[r]), %[r]\n\t"
      "lea -1(%[n]), %[n]\n\t"  // LEA and JRCXZ leave both chains alone
      "jrcxz 2f\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "mov $0, %k[lo]\n\t"
      "adcx %[lo], %[c]\n\t"
      "adox %[lo], %[c]\n\t"
      : [c] "=&r"(carry), [lo] "=&r"(lo), [hi] "=&r"(hi), [a] "+r"(a), [r] "+r"(r), [n] "+c"(len)
      : "d"(b)
      : "cc", "memory");
  return carry;
}

// The same, four limbs per turn of the loop; len is a multiple of 4.
inline u64 AddMulAdx4(u64* r, const u64* a, long len, u64 b) {
  u64 carry, lo, hi;
  long turns = len / 4;
  asm volatile(
      "xor %k[c], %k[c]\n\t"
      "1:\n\t"
      "mulx (%[a]), %[lo], %[hi]\n\t"
      "adcx %[c], %[lo]\n\t"
      "adox (%[r]), %[lo]\n\t"
      "mov %[lo], (%[r])\n\t"
      "mulx 8(%[a]), %[lo], %[c]\n\t"
      "adcx %[hi], %[lo]\n\t"
      "adox 8(%[r]), %[lo]\n\t"
      "mov %[lo], 8(%[r])\n\t"
      "mulx 16(%[a]), %[lo], %[hi]\n\t"
      "adcx %[c], %[lo]\n\t"
      "adox 16(%[r]), %[lo]\n\t"
      "mov %[lo], 16(%[r])\n\t"
      "mulx 24(%[a]), %[lo], %[c]\n\t"
      "adcx %[hi], %[lo]\n\t"
      "adox 24(%[r]), %[lo]\n\t"
      "mov %[lo], 24(%[r])\n\t"
      "lea 32(%[a]), %[a]\n\t"
      "lea 32(%[r]), %[r]\n\t"
      "lea -1(%[n]), %[n]\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "mov $0, %k[lo]\n\t"
      "adcx %[lo], %[c]\n\t"
      "adox %[lo], %[c]\n\t"
      : [c] "=&r"(carry), [lo] "=&r"(lo), [hi] "=&r"(hi), [a] "+r"(a), [r] "+r"(r), [n] "+c"(turns)
      : "d"(b)
      : "cc", "memory");
  return carry;
}

bool HasAdx() {
  // CPUID leaf 7: EBX bit 8 is BMI2 (MULX), bit 19 is ADX (ADCX/ADOX).
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & (1u << 8)) != 0 && (b & (1u << 19)) != 0;
  }();
  return has;
}
#else
inline u64 AddMulAdx(u64* r, const u64* a, long len, u64 b) { return AddMulPortable(r, a, len, b); }
inline u64 AddMulAdx4(u64* r, const u64* a, long len, u64 b) { return AddMulPortable(r, a, len, b); }
bool HasAdx() { return false; }
#endif

template <bool Adx>
inline u64 AddMul(u64* r, const u64* a, long len, u64 b) {
  if constexpr (Adx)
    return (len % 4 == 0) ? AddMulAdx4(r, a, len, b) : AddMulAdx(r, a, len, b);
  else
    return AddMulPortable(r, a, len, b);
}

// ---- Montgomery product and square ----

// r = t (with `top` above its M limbs, t < 2n) reduced below n: one subtraction at most.
template <int M>
inline void FinalSubtract(u64* r, const u64* t, u64 top, const u64* n) {
  u64 d[M];
  u64 borrow = 0;
  for (int j = 0; j < M; ++j) {
    const u128 s = static_cast<u128>(t[j]) - n[j] - borrow;
    d[j] = static_cast<u64>(s);
    borrow = static_cast<u64>(s >> 64) & 1;
  }
  const bool keep = top < borrow;  // t < n
  for (int j = 0; j < M; ++j) r[j] = keep ? t[j] : d[j];
}

// r = t * 2^(-64 M) mod n for a double-width t < n^2 (t is used up). The carry out of row i's
// top limb goes into the next row's top limb.
template <int M, bool Adx>
inline void Reduce(u64* r, u64* t, const u64* n, u64 n0) {
  u64 extra = 0;
  for (int i = 0; i < M; ++i) {
    const u64 carry = AddMul<Adx>(t + i, n, M, t[i] * n0);
    const u128 s = static_cast<u128>(t[i + M]) + carry + extra;
    t[i + M] = static_cast<u64>(s);
    extra = static_cast<u64>(s >> 64);
  }
  FinalSubtract<M>(r, t + M, extra, n);
}

// r = a * b * 2^(-64 M) mod n, for a, b < n: the full product, then the reduction.
template <int M, bool Adx>
void MontMul(u64* r, const u64* a, const u64* b, const u64* n, u64 n0) {
  u64 t[2 * M] = {};
  for (int i = 0; i < M; ++i) t[i + M] = AddMul<Adx>(t + i, a, M, b[i]);
  Reduce<M, Adx>(r, t, n, n0);
}

// r = a^2 * 2^(-64 M) mod n, for a < n: each cross product once, doubled, plus the squares.
template <int M, bool Adx>
void MontSqr(u64* r, const u64* a, const u64* n, u64 n0) {
  u64 t[2 * M] = {};
  for (int i = 0; i < M - 1; ++i) t[i + M] = AddMul<Adx>(t + 2 * i + 1, a + i + 1, M - i - 1, a[i]);
  u64 shifted = 0;
  for (int k = 0; k < 2 * M; ++k) {
    const u64 top = t[k] >> 63;
    t[k] = t[k] << 1 | shifted;
    shifted = top;
  }
  u64 c = 0;
  for (int i = 0; i < M; ++i) {
    u128 s = static_cast<u128>(a[i]) * a[i] + t[2 * i] + c;
    t[2 * i] = static_cast<u64>(s);
    s = static_cast<u128>(t[2 * i + 1]) + static_cast<u64>(s >> 64);
    t[2 * i + 1] = static_cast<u64>(s);
    c = static_cast<u64>(s >> 64);
  }
  Reduce<M, Adx>(r, t, n, n0);
}

// ---- the power: fixed 5-bit windows from the top ----

template <int M, bool Adx>
void Power(const Limbs& base, std::span<const uint32_t> exponent, const Limbs& n,
           const Limbs& r2, Limbs& out) {
  const u64 n0 = NegInverse(n[0]);
  u64 one[M] = {1};
  // table[i] = base^i in Montgomery form.
  u64 table[1 << kWindow][M];
  MontMul<M, Adx>(table[0], r2.data(), one, n.data(), n0);  // R mod n
  MontMul<M, Adx>(table[1], base.data(), r2.data(), n.data(), n0);
  for (int i = 2; i < (1 << kWindow); ++i)
    MontMul<M, Adx>(table[i], table[i - 1], table[1], n.data(), n0);

  int top = static_cast<int>(exponent.size()) * 32 - 1;
  while (top > 0 && ((exponent[static_cast<size_t>(top / 32)] >> (top % 32)) & 1u) == 0) --top;
  auto bit = [&](int i) -> unsigned { return (exponent[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u; };
  // Windows aligned to the bottom bit; the first one holds the top bits.
  const int windows = top / kWindow + 1;
  u64 acc[M] = {};
  for (int w = windows - 1; w >= 0; --w) {
    unsigned value = 0;
    for (int b = kWindow - 1; b >= 0; --b) {
      const int i = w * kWindow + b;
      value = value << 1 | (i <= top ? bit(i) : 0u);
    }
    if (w == windows - 1) {
      std::memcpy(acc, table[value], sizeof acc);
      continue;
    }
    for (int s = 0; s < kWindow; ++s) MontSqr<M, Adx>(acc, acc, n.data(), n0);
    if (value != 0) MontMul<M, Adx>(acc, acc, table[value], n.data(), n0);
  }
  MontMul<M, Adx>(acc, acc, one, n.data(), n0);  // out of Montgomery form
  out.fill(0);
  for (int j = 0; j < M; ++j) out[static_cast<size_t>(j)] = acc[j];
}

template <bool Adx, int... M>
void Dispatch(int limbs, const Limbs& base, std::span<const uint32_t> exponent, const Limbs& n,
              const Limbs& r2, Limbs& out, std::integer_sequence<int, M...>) {
  (void)((limbs == M + 1 ? (Power<M + 1, Adx>(base, exponent, n, r2, out), true) : false) || ...);
}

}  // namespace

MontgomeryRows BestMontgomeryRows() { return HasAdx() ? MontgomeryRows::Adx : MontgomeryRows::Portable; }

void MontgomeryModPow(std::span<const uint32_t> base, std::span<const uint32_t> exponent,
                      std::span<const uint32_t> modulus, std::span<const uint32_t> r2,
                      std::span<uint32_t> out, MontgomeryRows rows) {
  const int limbs = MontgomeryLimbs(static_cast<int>(modulus.size()));
  Limbs b, n, r, result;
  ToLimbs(base, b);
  ToLimbs(modulus, n);
  ToLimbs(r2, r);
  if (rows == MontgomeryRows::Adx && HasAdx())
    Dispatch<true>(limbs, b, exponent, n, r, result, std::make_integer_sequence<int, kMaxLimbs>{});
  else
    Dispatch<false>(limbs, b, exponent, n, r, result, std::make_integer_sequence<int, kMaxLimbs>{});
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint32_t>(result[i / 2] >> (32 * (i % 2)));
}

}  // namespace net
