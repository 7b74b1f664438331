// Reading a 100 KB script into a Lua state: decoding the marked buffer and loading the chunk,
// side by side with loading the plain bytes. The marked sides check that they decode to the
// original bytes.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "core/native/SignedBufferDecoder.h"

namespace {

constexpr std::string_view kKey = "bench-key-012345";

std::vector<std::uint8_t> Script() {
  std::string text;
  for (int i = 0; text.size() < 100 * 1024; ++i) {
    text +=
        "function f" + std::to_string(i) + "(a, b) return a * " + std::to_string(i) + " + b end\n";
  }
  return {text.begin(), text.end()};
}

void Load(benchmark::State& state, lua_State* L, const std::vector<std::uint8_t>& bytes) {
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), "=script") !=
      0) {
    state.SkipWithError(lua_tostring(L, -1));
  }
  lua_settop(L, 0);
}

void BM_LoadPlain(benchmark::State& state) {
  const auto plain = Script();
  lua_State* L = luaL_newstate();
  for (auto _ : state) Load(state, L, plain);
  lua_close(L);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_LoadPlain);

void BM_DecodeAndLoadMarked(benchmark::State& state) {
  const auto plain = Script();
  const auto marked = core::EncodeMarkedBuffer(plain, kKey);
  const core::SignedBufferDecoder decoder(kKey, nullptr);
  if (decoder.DecodeOrKeep(marked) != plain) state.SkipWithError("decoded bytes differ from the script");
  lua_State* L = luaL_newstate();
  for (auto _ : state) Load(state, L, decoder.DecodeOrKeep(marked));
  lua_close(L);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_DecodeAndLoadMarked);

void BM_DecodeOnly(benchmark::State& state) {
  const auto plain = Script();
  const auto marked = core::EncodeMarkedBuffer(plain, kKey);
  const core::SignedBufferDecoder decoder(kKey, nullptr);
  if (decoder.DecodeOrKeep(marked) != plain) state.SkipWithError("decoded bytes differ from the script");
  for (auto _ : state) benchmark::DoNotOptimize(decoder.DecodeOrKeep(marked));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * marked.size()));
}
BENCHMARK(BM_DecodeOnly);

}  // namespace
