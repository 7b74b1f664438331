// PacketCipher throughput (8-cycle XTEA in place) beside a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/PacketCipher.h"

namespace {

const std::vector<uint8_t> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void CipherEncrypt(benchmark::State& state) {
  const net::PacketCipher cipher(kKey);
  std::vector<uint8_t> body(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    net::PacketCipher::Encrypt(body, cipher);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CipherEncrypt)->Arg(16)->Arg(512)->Arg(60000);

void CipherDecrypt(benchmark::State& state) {
  const net::PacketCipher cipher(kKey);
  std::vector<uint8_t> body(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    net::PacketCipher::Decrypt(body, cipher);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CipherDecrypt)->Arg(16)->Arg(512)->Arg(60000);

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(state.range(0)), 0x5A), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Memcpy)->Arg(16)->Arg(512)->Arg(60000);

void KeySchedule(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(net::PacketCipher(kKey));
}
BENCHMARK(KeySchedule);

}  // namespace
