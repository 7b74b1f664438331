// PacketCipher throughput (8-cycle XTEA in place, blocks in SIMD lanes) beside a plain
// one-block-at-a-time XTEA-8 loop over the published algorithm, and a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/PacketCipher.h"

namespace {

const std::vector<uint8_t> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<uint8_t> Body(size_t n) {
  std::vector<uint8_t> body(n);
  for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i * 31 + 7);
  return body;
}

// The reference: XTEA as published (Needham and Wheeler), 8 cycles, big-endian words, the sum
// recomputed every cycle as a straightforward implementation does.
void PlainXtea8(std::vector<uint8_t>& data, const std::vector<uint8_t>& key) {
  auto be = [](const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  };
  uint32_t k[4] = {be(&key[0]), be(&key[4]), be(&key[8]), be(&key[12])};
  for (size_t at = 0; at + 8 <= data.size(); at += 8) {
    uint32_t v0 = be(&data[at]), v1 = be(&data[at + 4]), sum = 0;
    for (int i = 0; i < 8; ++i) {
      v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
      sum += 0x9E3779B9u;
      v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
    }
    for (int b = 0; b < 4; ++b) {
      data[at + b] = static_cast<uint8_t>(v0 >> (24 - 8 * b));
      data[at + 4 + b] = static_cast<uint8_t>(v1 >> (24 - 8 * b));
    }
  }
}

// Both sides must give the same cipher text, or the comparison means nothing.
bool SameAsReference(size_t n) {
  const net::PacketCipher cipher(kKey);
  auto ours = Body(n), theirs = Body(n);
  net::PacketCipher::Encrypt(ours, cipher);
  PlainXtea8(theirs, kKey);
  return ours == theirs;
}

void CipherEncrypt(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  if (!SameAsReference(n)) state.SkipWithError("cipher text differs from the reference");
  const net::PacketCipher cipher(kKey);
  auto body = Body(n);
  for (auto _ : state) {
    net::PacketCipher::Encrypt(body, cipher);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CipherEncrypt)->Arg(16)->Arg(512)->Arg(60000);

void CipherDecrypt(benchmark::State& state) {
  const net::PacketCipher cipher(kKey);
  auto body = Body(static_cast<size_t>(state.range(0)));
  const auto plain = body;
  net::PacketCipher::Encrypt(body, cipher);
  net::PacketCipher::Decrypt(body, cipher);
  if (body != plain) state.SkipWithError("decryption does not restore the body");
  for (auto _ : state) {
    net::PacketCipher::Decrypt(body, cipher);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CipherDecrypt)->Arg(16)->Arg(512)->Arg(60000);

void PlainXteaEncrypt(benchmark::State& state) {
  auto body = Body(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    PlainXtea8(body, kKey);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainXteaEncrypt)->Arg(16)->Arg(512)->Arg(60000);

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(state.range(0)), 0x5A), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  if (to != from) state.SkipWithError("copy differs");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Memcpy)->Arg(16)->Arg(512)->Arg(60000);

void KeySchedule(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(net::PacketCipher(kKey));
}
BENCHMARK(KeySchedule);

}  // namespace
