#pragma once
// Zip archives and small file trees for the installer and extractor tests. Entry names are
// written as given, hostile ones included, so the tests can hand the readers what an attacker would.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileText.h"

namespace reelhost::test {

struct ZipEntry {
  std::string name;   // a name ending in '/' is a folder entry
  std::string bytes;
};

// A name holding NUL bytes is stored with 0x01 in their place, and the stored bytes are then
// patched (libzip takes names as C strings): the archive holds the name as given.
inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("cannot create " + path.string());
  std::vector<std::pair<std::string, std::string>> patches;  // stored name, wanted name
  for (const auto& e : entries) {
    std::string stored = e.name;
    for (char& c : stored)
      if (c == '\0') c = '\x01';
    if (stored != e.name) patches.emplace_back(stored, e.name);
    zip_int64_t at;
    if (!stored.empty() && stored.back() == '/') {
      at = zip_dir_add(zip, stored.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* src = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
      at = zip_file_add(zip, stored.c_str(), src, ZIP_FL_ENC_RAW);
    }
    if (at < 0) throw std::runtime_error("cannot add " + stored + ": " + zip_strerror(zip));
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + path.string());
  if (patches.empty()) return;
  std::string bytes = ReadText(path);
  for (const auto& [stored, wanted] : patches)
    for (size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + 1))
      bytes.replace(at, stored.size(), wanted);
  WriteText(path, bytes);
}

// n small files "f<i>.txt" (in folders of ten) holding their own names.
inline std::vector<ZipEntry> NumberedEntries(int n) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < n; ++i) {
    std::string name = "d" + std::to_string(i / 10) + "/f" + std::to_string(i) + ".txt";
    entries.push_back({name, name});
  }
  return entries;
}

// Every file under dir: relative path -> bytes.
inline std::map<std::string, std::string> FileTree(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().lexically_relative(dir).generic_string()] = ReadText(e.path());
  return files;
}

}  // namespace reelhost::test
