#pragma once
// Small text helpers the JSON readers and the file helpers share: one code point appended as
// UTF-8, and the line and column of a byte offset for error messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Appends `cp` (at most U+10FFFF; callers replace what is not a scalar value) as UTF-8.
inline void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

struct LineColumn {
  std::size_t line = 1, column = 1;
};

// The 1-based line and column of byte `at` (columns count bytes).
inline LineColumn LineColumnAt(std::string_view text, std::size_t at) {
  LineColumn p;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

}  // namespace core
