#pragma once
// The escapes of a JSON text, read the same way by the lenient parser and the strict reader: the
// one-letter escapes and \uXXXX with its UTF-16 surrogate pairs. Each reader decides what a fault
// means (the lenient one replaces or drops, the strict one raises); this reads, never throws.
#include <cstddef>
#include <string_view>

namespace core::json_escape {

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character the escape letter after a backslash stands for (\" \\ \/ \b \f \n \r \t), or -1
// for 'u' and letters JSON does not know.
inline int SimpleEscape(char letter) {
  switch (letter) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return -1;
  }
}

inline bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Four hexadecimal digits at `at`: true with their value, or false with `stop` at the first
// character that is not one (text.size() when the text ends first).
inline bool ReadHex4(std::string_view text, std::size_t at, unsigned& value, std::size_t& stop) {
  unsigned v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int h = i < text.size() ? HexValue(text[i]) : -1;
    if (h < 0) {
      stop = i < text.size() ? i : text.size();
      return false;
    }
    v = v * 16 + static_cast<unsigned>(h);
  }
  value = v;
  return true;
}

struct UnicodeEscape {
  enum class Kind {
    Scalar,    // `codePoint` is a Unicode scalar value (a pair already joined)
    BadHex,    // a digit of the first four is missing or not hexadecimal: `next` is where
    LoneHigh,  // a high surrogate with no \u low surrogate after it (`codePoint` is the high one)
    LoneLow,   // a low surrogate with no high one before it
  };
  Kind kind;
  unsigned codePoint = 0;
  std::size_t next = 0;  // just after what was read (for the lone ones, after their four digits)
};

// Reads the escape whose four digits start at `at` (just after "\u"); a high surrogate takes the
// "\uXXXX" low surrogate that follows it, when there is one.
inline UnicodeEscape ReadUnicodeEscape(std::string_view text, std::size_t at) {
  unsigned cp = 0;
  std::size_t stop = 0;
  if (!ReadHex4(text, at, cp, stop)) return {UnicodeEscape::Kind::BadHex, 0, stop};
  const std::size_t after = at + 4;
  if (IsLowSurrogate(cp)) return {UnicodeEscape::Kind::LoneLow, cp, after};
  if (!IsHighSurrogate(cp)) return {UnicodeEscape::Kind::Scalar, cp, after};
  unsigned low = 0;
  if (text.size() - after >= 6 && text[after] == '\\' && text[after + 1] == 'u' &&
      ReadHex4(text, after + 2, low, stop) && IsLowSurrogate(low))
    return {UnicodeEscape::Kind::Scalar, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00), after + 6};
  return {UnicodeEscape::Kind::LoneHigh, cp, after};
}

}  // namespace core::json_escape
