#pragma once
// A fresh folder under /tmp, removed with everything in it at the end of the scope. Tests write their
// input files into it and read what the code under test left there.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace reelhost::test {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char pattern[] = "/tmp/reelhost-test-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  std::string str() const { return path.string(); }
  // Writes `text` to the file `rel` below the folder, making its parent folders; returns its path.
  std::filesystem::path Write(const std::string& rel, const std::string& text) const {
    auto file = path / rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
};

}  // namespace reelhost::test
