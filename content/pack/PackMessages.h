#pragma once
// How the content packers name things in their messages: names, paths and values in single
// quotes, control characters escaped, so that every message stays one line.
#include <filesystem>
#include <string>
#include <string_view>

namespace content {

inline std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += static_cast<char>(c);
  }
  return out + "'";
}

inline std::string QuotedPath(const std::filesystem::path& path) { return Quoted(std::string_view(path.native())); }

}  // namespace content
