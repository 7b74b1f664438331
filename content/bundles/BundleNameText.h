#pragma once
// The text steps that turn a resource path into a bundle name, shared by the prefab loader and
// the content loader: ASCII lower-casing (the same name whatever the locale) and replacing every
// occurrence of a separator.
#include <string>
#include <string_view>

namespace content {

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace content
