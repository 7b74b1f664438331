#pragma once
// The XXTEA block algorithm (Wheeler and Needham's corrected Block TEA) and its byte packing,
// shared by the marked-buffer decoder and the network byte cipher.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core::xxtea {

inline constexpr std::uint32_t kDelta = 0x9E3779B9u;

// The 128-bit key as four words.
using Key = std::array<std::uint32_t, 4>;

// Key bytes read as little-endian words; fewer than 16 bytes are zero-padded, more are cut to 16.
Key KeyFromBytes(std::span<const std::uint8_t> key) noexcept;
// Key words; missing words are zero, words after the fourth are ignored.
Key KeyFromWords(std::span<const std::uint32_t> key) noexcept;

// Standard XXTEA over all the words, in place: 6 + 52 / n cycles; nothing happens when n < 2.
void EncryptWords(std::span<std::uint32_t> words, const Key& key) noexcept;
void DecryptWords(std::span<std::uint32_t> words, const Key& key) noexcept;

// Little-endian packing: byte i goes to bits 8 * (i % 4) of word i / 4, a partial last word
// zero-filled; with appendLength one more word holds the byte count (which must fit 32 bits).
std::vector<std::uint32_t> ToWords(std::span<const std::uint8_t> bytes, bool appendLength);
// The first count bytes of the words (count is clamped to 4 * words.size()).
std::vector<std::uint8_t> ToBytes(std::span<const std::uint32_t> words, std::size_t count);
// Writes the first count bytes of the words into out (out.size() >= count, count <= 4 * words).
void CopyBytes(std::span<const std::uint32_t> words, std::span<std::uint8_t> out) noexcept;

// Plain bytes with their length word appended, enciphered: 4 * (ceil(L / 4) + 1) bytes.
std::vector<std::uint8_t> EncryptWithLength(std::span<const std::uint8_t> plain, const Key& key);

}  // namespace core::xxtea
