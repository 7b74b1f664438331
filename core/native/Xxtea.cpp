#include "core/native/Xxtea.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace core::xxtea {
namespace {

constexpr std::uint32_t Mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::size_t p, std::uint32_t e,
                            const Key& k) noexcept {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

constexpr std::uint32_t Cycles(std::size_t n) noexcept { return static_cast<std::uint32_t>(6 + 52 / n); }

}  // namespace

Key KeyFromBytes(std::span<const std::uint8_t> key) noexcept {
  Key k{};
  const std::size_t count = std::min<std::size_t>(key.size(), 16);
  for (std::size_t i = 0; i < count; ++i) {
    k[i / 4] |= static_cast<std::uint32_t>(key[i]) << (8 * (i % 4));
  }
  return k;
}

Key KeyFromWords(std::span<const std::uint32_t> key) noexcept {
  Key k{};
  std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 4), k.begin());
  return k;
}

void EncryptWords(std::span<std::uint32_t> v, const Key& key) noexcept {
  const std::size_t n = v.size();
  if (n < 2) return;
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  for (std::uint32_t cycle = Cycles(n); cycle > 0; --cycle) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint32_t y = v[p + 1 == n ? 0 : p + 1];
      z = v[p] += Mix(y, z, sum, p, e, key);
    }
  }
}

void DecryptWords(std::span<std::uint32_t> v, const Key& key) noexcept {
  const std::size_t n = v.size();
  if (n < 2) return;
  std::uint32_t* w = v.data();
  const std::uint32_t cycles = Cycles(n);
  std::uint32_t sum = cycles * kDelta;
  std::uint32_t y = w[0];
  for (std::uint32_t cycle = cycles; cycle > 0; --cycle) {
    const std::uint32_t e = (sum >> 2) & 3;
    // Only the running word y is on the critical path; the key word and z come from a table and
    // from the words not yet deciphered in this cycle.
    for (std::size_t p = n - 1; p > 0; --p) y = w[p] -= Mix(y, w[p - 1], sum, p, e, key);
    y = w[0] -= Mix(y, w[n - 1], sum, 0, e, key);
    sum -= kDelta;
  }
}

std::vector<std::uint32_t> ToWords(std::span<const std::uint8_t> bytes, bool appendLength) {
  if (bytes.size() > std::numeric_limits<std::ptrdiff_t>::max() / 2) throw std::length_error("xxtea: data too long");
  const std::size_t count = (bytes.size() + 3) / 4;
  std::vector<std::uint32_t> words(count + (appendLength ? 1 : 0), 0);
  if constexpr (std::endian::native == std::endian::little) {
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(words.data()));  // the packing is the layout
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) words[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
  }
  if (appendLength) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("xxtea: data longer than a 32-bit length word can hold");
    }
    words[count] = static_cast<std::uint32_t>(bytes.size());
  }
  return words;
}

void CopyBytes(std::span<const std::uint32_t> words, std::span<std::uint8_t> out) noexcept {
  const std::size_t count = std::min(out.size(), words.size() * 4);
  if constexpr (std::endian::native == std::endian::little) {
    if (count > 0) std::memcpy(out.data(), words.data(), count);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  }
}

std::vector<std::uint8_t> ToBytes(std::span<const std::uint32_t> words, std::size_t count) {
  std::vector<std::uint8_t> out(std::min(count, words.size() * 4));
  CopyBytes(words, out);
  return out;
}

std::vector<std::uint8_t> EncryptWithLength(std::span<const std::uint8_t> plain, const Key& key) {
  std::vector<std::uint32_t> words = ToWords(plain, true);
  EncryptWords(words, key);
  return ToBytes(words, words.size() * 4);
}

}  // namespace core::xxtea
