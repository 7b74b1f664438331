#pragma once
// Marked buffers: the 5-byte mark "_bggs" followed by an XXTEA cipher text whose last plain word
// is the plain length. Scripts may be stored this way; anything without the mark is plain.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/native/Xxtea.h"

namespace core {

class SignedBufferDecoder {
 public:
  static constexpr std::string_view kMark = "_bggs";

  // key: the script key setting (16 characters; a shorter key is zero-padded, a longer one cut).
  // The decode and free lines go to standard error.
  explicit SignedBufferDecoder(std::string_view key);
  // The same, with the lines going to diagnostics (null: nowhere).
  SignedBufferDecoder(std::string_view key, std::ostream* diagnostics);

  static bool IsMarked(std::span<const std::uint8_t> bytes) noexcept;

  // The plain bytes of a marked buffer; nullopt when it is not marked or does not decrypt.
  std::optional<std::vector<std::uint8_t>> TryDecode(std::span<const std::uint8_t> bytes) const;

  // Native decode: *length holds the byte count of buffer on entry and the plain length on
  // return. The result is a new buffer of *length + 1 bytes, zero-terminated, to hand to Free;
  // nullptr (with *length = 0) when the bytes are not marked or do not decrypt.
  std::uint8_t* Decode(const std::uint8_t* buffer, std::size_t* length) const noexcept;
  // Native free of a buffer returned by Decode; null is reported and ignored.
  void Free(std::uint8_t* buffer) const noexcept;

  // Script bytes as the Lua state should see them: through Decode and Free, the plain bytes of a
  // marked buffer, or the input unchanged when it is not marked or does not decrypt.
  std::vector<std::uint8_t> DecodeOrKeep(std::span<const std::uint8_t> bytes) const;

 private:
  void Line(std::string_view text) const noexcept;

  xxtea::Key key_;
  std::ostream* diagnostics_;
};

// The marked buffer of plain under key, as SignedBufferDecoder with the same key restores it.
// Empty plain bytes stay empty: an empty payload cannot be marked, and empty bytes pass as plain.
std::vector<std::uint8_t> EncodeMarkedBuffer(std::span<const std::uint8_t> plain, std::string_view key);

}  // namespace core
