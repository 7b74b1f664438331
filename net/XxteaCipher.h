#pragma once
// Whole-array XXTEA cipher that carries the plain length inside the cipher text.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace net {

// Cipher text whose deciphered length word does not fit the data.
class XxteaFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XxteaCipher {
 public:
  XxteaCipher() = default;

  // The cipher text of L plain bytes is 4 * (ceil(L / 4) + 1) bytes; empty data stays empty.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> data,
                                           std::span<const std::uint8_t> key);
  // Throws XxteaFormatError when the length word is outside 0 to 4 * (word count - 1).
  static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> data,
                                           std::span<const std::uint8_t> key);

  // In place over all the words; nothing happens for fewer than two words.
  static void EncryptWords(std::span<std::uint32_t> words, std::span<const std::uint32_t> key);
  static void DecryptWords(std::span<std::uint32_t> words, std::span<const std::uint32_t> key);

  static std::vector<std::uint32_t> ToWords(std::span<const std::uint8_t> data, bool includeLength);
  // Without the length option all 4 * n bytes; with it the last word is the byte count.
  static std::vector<std::uint8_t> ToBytes(std::span<const std::uint32_t> words,
                                           bool includeLength);
};

}  // namespace net
