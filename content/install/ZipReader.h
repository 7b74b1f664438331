#pragma once
// Reads a zip archive entry by entry in archive order, for the installer and the script
// extractor. Entry names are taken as stored and read as UTF-8 (the archive's code page); every
// name is checked by the entry guard when the archive opens, so a hostile archive is refused
// before anything is written; writes go through TargetFolder, which follows no link inside the
// target. Entry data passes through one 2,048-byte buffer into the file.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/install/TargetFolder.h"
#include "content/install/ZipEntryGuard.h"

typedef struct zip zip_t;

namespace content {

// The archive is missing or damaged, or an entry's data cannot be read.
class ZipReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// An entry name that the guard refuses; `entry` is the name as stored.
class UnsafeEntryError : public std::runtime_error {
 public:
  UnsafeEntryError(std::string entry, const std::string& message) : std::runtime_error(message), entry(std::move(entry)) {}
  std::string entry;
};

class ZipReader {
 public:
  static constexpr size_t kCopyBufferSize = 2048;
  static constexpr size_t kFileBufferSize = 64 * 1024;

  // Opens the archive and checks every entry name. Throws ZipReadError or UnsafeEntryError.
  explicit ZipReader(const std::string& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Entries, folders included, in archive order.
  size_t count() const { return names_.size(); }
  const std::string& name(size_t index) const { return names_.at(index); }
  const SafeEntryName& safeName(size_t index) const { return safe_.at(index); }

  // Makes the entry's folder (and its parents) under the target; for a file entry creates or
  // truncates the file and copies the entry's bytes into it, never through a symbolic link that
  // stands inside the target. Returns the path written. Throws ZipReadError or ZipWriteError;
  // the file is closed on every path.
  std::filesystem::path ExtractTo(size_t index, TargetFolder& target);
  std::filesystem::path ExtractTo(size_t index, const std::filesystem::path& folder);

 private:
  std::string path_;
  zip_t* zip_ = nullptr;
  std::vector<std::string> names_;
  std::vector<SafeEntryName> safe_;
};

// A name in double quotes with control characters escaped, so that an error stays one line.
std::string QuotedEntryName(std::string_view name);

}  // namespace content
