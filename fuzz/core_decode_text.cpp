// ReadText's decoding of a file's bytes on any bytes: the text, or DataFormatError for a length
// that is not whole code units, never a crash. Text whose byte-order mark names UTF-16 or UTF-32
// comes out as well-formed UTF-8 no longer than the conversion can make it; bytes without a mark
// come back unchanged, and a UTF-8 mark is only removed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files/GameUtility.h"

namespace {

bool WellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view in(bytes);
  std::string text;
  try {
    text = core::GameUtility::DecodeText(bytes);
  } catch (const core::DataFormatError&) {
    return 0;
  }
  if (in.starts_with("\xFF\xFE\x00\x00"sv) || in.starts_with("\x00\x00\xFE\xFF"sv)) {
    if (!WellFormedUtf8(text) || text.size() > in.size() - 4) std::abort();
  } else if (in.starts_with("\xEF\xBB\xBF"sv)) {
    if (text != in.substr(3)) std::abort();
  } else if (in.starts_with("\xFF\xFE"sv) || in.starts_with("\xFE\xFF"sv)) {
    // Each 2-byte unit makes at most 3 bytes (a pair of 4 bytes makes 4).
    if (!WellFormedUtf8(text) || text.size() > (in.size() - 2) / 2 * 3) std::abort();
  } else if (text != in) {
    std::abort();
  }
  return 0;
}
