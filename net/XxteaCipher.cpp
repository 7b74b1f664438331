#include "net/XxteaCipher.h"

#include <string>

#include "core/native/Xxtea.h"

namespace net {

std::vector<std::uint8_t> XxteaCipher::Encrypt(std::span<const std::uint8_t> data,
                                               std::span<const std::uint8_t> key) {
  if (data.empty()) return {};
  return core::xxtea::EncryptWithLength(data, core::xxtea::KeyFromBytes(key));
}

std::vector<std::uint8_t> XxteaCipher::Decrypt(std::span<const std::uint8_t> data,
                                               std::span<const std::uint8_t> key) {
  if (data.empty()) return {};
  std::vector<std::uint32_t> words = ToWords(data, false);
  core::xxtea::DecryptWords(words, core::xxtea::KeyFromBytes(key));
  return ToBytes(words, true);
}

void XxteaCipher::EncryptWords(std::span<std::uint32_t> words, std::span<const std::uint32_t> key) {
  core::xxtea::EncryptWords(words, core::xxtea::KeyFromWords(key));
}

void XxteaCipher::DecryptWords(std::span<std::uint32_t> words, std::span<const std::uint32_t> key) {
  core::xxtea::DecryptWords(words, core::xxtea::KeyFromWords(key));
}

std::vector<std::uint32_t> XxteaCipher::ToWords(std::span<const std::uint8_t> data,
                                                bool includeLength) {
  return core::xxtea::ToWords(data, includeLength);
}

std::vector<std::uint8_t> XxteaCipher::ToBytes(std::span<const std::uint32_t> words,
                                               bool includeLength) {
  if (!includeLength) return core::xxtea::ToBytes(words, words.size() * 4);
  if (words.empty()) throw XxteaFormatError("xxtea: no length word");
  // Read signed, as the length word always was; only bytes of the data words may be returned.
  const auto length = static_cast<std::int32_t>(words.back());
  const std::size_t available = (words.size() - 1) * 4;
  if (length < 0 || static_cast<std::size_t>(length) > available) {
    throw XxteaFormatError("xxtea: length word " + std::to_string(length) + " does not fit " +
                           std::to_string(available) + " data bytes");
  }
  return core::xxtea::ToBytes(words.first(words.size() - 1), static_cast<std::size_t>(length));
}

}  // namespace net
