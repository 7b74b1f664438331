// Modular power with a 1,024-bit modulus (the key exchange's reply step): BigNumber beside
// OpenSSL's BN_mod_exp and GMP's mpz_powm on the same numbers.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>

#include <algorithm>
#include <random>
#include <vector>

#include "net/BigNumber.h"

namespace {

struct Numbers {
  std::vector<uint8_t> base, exponent, modulus;
};

const Numbers& Sample() {
  static const Numbers n = [] {
    std::mt19937_64 rng(1024);
    auto bytes = [&](size_t count) {
      std::vector<uint8_t> b(count);
      for (auto& x : b) x = static_cast<uint8_t>(rng());
      return b;
    };
    Numbers s{bytes(128), bytes(128), bytes(128)};
    s.modulus[0] |= 0x80;   // exactly 1,024 bits
    s.modulus[127] |= 1;    // odd, as an RSA modulus is
    s.exponent[0] |= 0x80;  // a full 1,024-bit private exponent
    return s;
  }();
  return n;
}

// OpenSSL's answer, to check that every side computes the same number.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& exponent) {
  const auto& s = Sample();
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* b = BN_bin2bn(s.base.data(), 128, nullptr);
  BIGNUM* e = BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr);
  BIGNUM* m = BN_bin2bn(s.modulus.data(), 128, nullptr);
  BIGNUM* r = BN_new();
  BN_mod_exp(r, b, e, m, ctx);
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(r)));
  BN_bn2bin(r, out.data());
  BN_free(r);
  BN_free(m);
  BN_free(e);
  BN_free(b);
  BN_CTX_free(ctx);
  if (out.empty()) out.push_back(0);
  return out;
}

void BigNumberModPow(benchmark::State& state) {
  const auto& s = Sample();
  const net::BigNumber b(s.base), e(s.exponent), m(s.modulus);
  if (b.ModPow(e, m).GetBytes() != Expected(s.exponent)) state.SkipWithError("wrong result");
  for (auto _ : state) benchmark::DoNotOptimize(b.ModPow(e, m));
}
BENCHMARK(BigNumberModPow)->Unit(benchmark::kMillisecond);

void OpenSslModExp(benchmark::State& state) {
  const auto& s = Sample();
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* b = BN_bin2bn(s.base.data(), 128, nullptr);
  BIGNUM* e = BN_bin2bn(s.exponent.data(), 128, nullptr);
  BIGNUM* m = BN_bin2bn(s.modulus.data(), 128, nullptr);
  BIGNUM* r = BN_new();
  for (auto _ : state) {
    if (BN_mod_exp(r, b, e, m, ctx) != 1) state.SkipWithError("BN_mod_exp failed");
    benchmark::DoNotOptimize(r);
  }
  BN_free(r);
  BN_free(m);
  BN_free(e);
  BN_free(b);
  BN_CTX_free(ctx);
}
BENCHMARK(OpenSslModExp)->Unit(benchmark::kMillisecond);

void GmpPowm(benchmark::State& state) {
  const auto& s = Sample();
  mpz_t b, e, m, r;
  mpz_inits(b, e, m, r, nullptr);
  mpz_import(b, 128, 1, 1, 1, 0, s.base.data());
  mpz_import(e, 128, 1, 1, 1, 0, s.exponent.data());
  mpz_import(m, 128, 1, 1, 1, 0, s.modulus.data());
  for (auto _ : state) {
    mpz_powm(r, b, e, m);
    benchmark::DoNotOptimize(r);
  }
  std::vector<uint8_t> got((mpz_sizeinbase(r, 2) + 7) / 8);
  size_t count = 0;
  mpz_export(got.data(), &count, 1, 1, 1, 0, r);
  got.resize(std::max<size_t>(count, 1));
  if (got != Expected(s.exponent)) state.SkipWithError("wrong result");
  mpz_clears(b, e, m, r, nullptr);
}
BENCHMARK(GmpPowm)->Unit(benchmark::kMillisecond);

// The public-exponent side: a 32-bit exponent, as the server uses.
void BigNumberModPowSmallExponent(benchmark::State& state) {
  const auto& s = Sample();
  const net::BigNumber b(s.base), e(0x80000001u), m(s.modulus);
  if (b.ModPow(e, m).GetBytes() != Expected({0x80, 0, 0, 1})) state.SkipWithError("wrong result");
  for (auto _ : state) benchmark::DoNotOptimize(b.ModPow(e, m));
}
BENCHMARK(BigNumberModPowSmallExponent)->Unit(benchmark::kMicrosecond);

}  // namespace
