#include "content/ZipReader.h"

#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/assets/ZipOpenLock.h"

namespace content {

namespace fs = std::filesystem;

std::string QuotedEntryName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

ZipReader::ZipReader(const std::string& path) : path_(path) {
  int code = 0;
  {
    std::lock_guard lock(engine::ZipOpenMutex());
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  }
  if (!zip_) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipReadError("cannot open the archive " + path + ": " + why);
  }
  zip_int64_t n = zip_get_num_entries(zip_, 0);
  names_.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) {
      zip_discard(zip_);
      throw ZipReadError("cannot read the entry names of " + path);
    }
    std::string name(raw);
    auto safe = CheckEntryName(name);
    if (!safe) {
      zip_discard(zip_);
      throw UnsafeEntryError(name, "unsafe entry name " + QuotedEntryName(name) + " in " + path);
    }
    names_.push_back(std::move(name));
    safe_.push_back(std::move(*safe));
  }
}

ZipReader::~ZipReader() {
  if (zip_) zip_discard(zip_);
}

namespace {
void MakeFolders(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) throw ZipWriteError("cannot create the folder " + folder.string() + ": " +
                                                           (ec ? ec.message() : std::string("not a folder")));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
}  // namespace

fs::path ZipReader::ExtractTo(size_t index, const fs::path& folder) {
  const SafeEntryName& safe = safe_.at(index);
  fs::path full = safe.relative.empty() ? folder : folder / safe.relative;
  if (!IsInsideFolder(folder, full))  // the guard already made sure; this keeps the promise local
    throw UnsafeEntryError(names_[index], "unsafe entry name " + QuotedEntryName(names_[index]) + " in " + path_);
  if (safe.folder) {
    MakeFolders(full);
    return full;
  }
  MakeFolders(full.parent_path());
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip_, index, 0));
  if (!entry) throw ZipReadError("cannot read the entry " + QuotedEntryName(names_[index]) + " of " + path_ + ": " +
                                 zip_strerror(zip_));
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(full.c_str(), "wb"));
  if (!out) throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(errno));
  // The entry comes through the 2 KiB buffer; the file takes it in 64 KiB writes, not 4 KiB ones.
  std::setvbuf(out.get(), nullptr, _IOFBF, kFileBufferSize);
  std::array<char, kCopyBufferSize> buffer;
  for (;;) {
    zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (got < 0)
      throw ZipReadError("cannot read the entry " + QuotedEntryName(names_[index]) + " of " + path_ + ": " +
                         zip_file_strerror(entry.get()));
    if (got < 1) break;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out.get()) != static_cast<size_t>(got))
      throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(errno));
  }
  std::FILE* f = out.release();
  if (std::fclose(f) != 0) throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(errno));
  return full;
}

}  // namespace content
