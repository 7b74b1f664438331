#pragma once
// Whole files as strings for tests: write one (its folders made first) or read one back. Bytes go
// through unchanged; a file that cannot be read reads as empty.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace reelhost::test {

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace reelhost::test
