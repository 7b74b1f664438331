#include "core/native/SignedBufferDecoder.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

namespace core {
namespace {

constexpr std::size_t kMarkSize = SignedBufferDecoder::kMark.size();

std::span<const std::uint8_t> Bytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Deciphers the payload after the mark; the plain length when the length word is sound.
// The length word must leave fewer than four padding bytes in the data words before it.
std::optional<std::size_t> DecryptPayload(std::span<const std::uint8_t> payload, const xxtea::Key& key,
                                          std::vector<std::uint32_t>& words) {
  words = xxtea::ToWords(payload, false);
  const std::size_t n = words.size();
  if (n < 2) return std::nullopt;
  xxtea::DecryptWords(words, key);
  const std::size_t m = words[n - 1];
  if (m + 7 < 4 * n || m > 4 * n - 4) return std::nullopt;
  return m;
}

}  // namespace

SignedBufferDecoder::SignedBufferDecoder(std::string_view key) : SignedBufferDecoder(key, &std::cerr) {}

SignedBufferDecoder::SignedBufferDecoder(std::string_view key, std::ostream* diagnostics)
    : key_(xxtea::KeyFromBytes(Bytes(key))), diagnostics_(diagnostics) {}

bool SignedBufferDecoder::IsMarked(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= kMarkSize && std::equal(kMark.begin(), kMark.end(), bytes.begin(), [](char m, std::uint8_t b) {
           return static_cast<std::uint8_t>(m) == b;
         });
}

std::optional<std::vector<std::uint8_t>> SignedBufferDecoder::TryDecode(std::span<const std::uint8_t> bytes) const {
  if (!IsMarked(bytes)) return std::nullopt;
  std::vector<std::uint32_t> words;
  const std::optional<std::size_t> length = DecryptPayload(bytes.subspan(kMarkSize), key_, words);
  if (!length) return std::nullopt;
  return xxtea::ToBytes(words, *length);
}

std::uint8_t* SignedBufferDecoder::Decode(const std::uint8_t* buffer, std::size_t* length) const noexcept {
  if (length == nullptr) {
    Line("can't decode ,because data is null");
    return nullptr;
  }
  const std::span<const std::uint8_t> bytes =
      buffer ? std::span<const std::uint8_t>(buffer, *length) : std::span<const std::uint8_t>();
  if (!IsMarked(bytes)) {
    *length = 0;
    Line("can't decode ,because data is null");
    return nullptr;
  }
  Line("the data need decode");
  *length = 0;
  try {
    std::vector<std::uint32_t> words;
    const std::optional<std::size_t> plain = DecryptPayload(bytes.subspan(kMarkSize), key_, words);
    if (!plain) return nullptr;
    auto* out = new (std::nothrow) std::uint8_t[*plain + 1];
    if (out == nullptr) return nullptr;
    xxtea::CopyBytes(words, {out, *plain});
    out[*plain] = 0;
    *length = *plain;
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SignedBufferDecoder::Free(std::uint8_t* buffer) const noexcept {
  if (buffer == nullptr) {
    Line("can't free ,because data is null");
    return;
  }
  Line("free data success");
  delete[] buffer;
}

std::vector<std::uint8_t> SignedBufferDecoder::DecodeOrKeep(std::span<const std::uint8_t> bytes) const {
  std::size_t length = bytes.size();
  auto release = [this](std::uint8_t* buffer) { Free(buffer); };
  const std::unique_ptr<std::uint8_t[], decltype(release)> plain(Decode(bytes.data(), &length), release);
  if (!plain || length == 0) return {bytes.begin(), bytes.end()};
  return {plain.get(), plain.get() + length};
}

void SignedBufferDecoder::Line(std::string_view text) const noexcept {
  if (diagnostics_ == nullptr) return;
  try {
    *diagnostics_ << text << '\n';
  } catch (...) {
    // A failing diagnostics stream must not stop a script from loading.
  }
}

std::vector<std::uint8_t> EncodeMarkedBuffer(std::span<const std::uint8_t> plain, std::string_view key) {
  if (plain.empty()) return {};
  const std::vector<std::uint8_t> cipher = xxtea::EncryptWithLength(plain, xxtea::KeyFromBytes(Bytes(key)));
  std::vector<std::uint8_t> out;
  out.reserve(kMarkSize + cipher.size());
  out.insert(out.end(), SignedBufferDecoder::kMark.begin(), SignedBufferDecoder::kMark.end());
  out.insert(out.end(), cipher.begin(), cipher.end());
  return out;
}

}  // namespace core
