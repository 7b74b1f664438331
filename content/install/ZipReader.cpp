/*
 * Opens a zip archive with libzip, settles what its entries are called, and writes single entries
 * out under a target folder. The constructor fills one list of names and one of guarded paths,
 * both in libzip's entry order, and ExtractTo uses one index for both lists and the archive. Where
 * a name holds a space, the central directory is parsed here a second time to recover the stored
 * bytes. Faults in the archive, in a name and in the output leave as different exception types.
 */
#include "content/install/ZipReader.h"

#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/assets/ZipOpenLock.h"

namespace content {

namespace fs = std::filesystem;

// Bytes go through unsigned char, or those from 0x80 up could turn negative and be escaped too. A
// line feed becomes \x0a. Quotes and backslashes stay as they are, so the result is for reading,
// not for parsing back.
std::string QuotedEntryName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

namespace {
// Zip numbers are stored low byte first, so the loop starts at the last byte: 2e 01 gives 0x012e,
// 302.
uint64_t Le(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads `size` bytes at `offset`, or none when the file is shorter.
std::optional<std::string> ReadAt(std::FILE* f, uint64_t offset, uint64_t size) {
  // Both numbers can come straight from the archive, so they are bounded before the cast to long
  // and before the string is allocated; one read takes at most 2 GiB.
  if (size > (uint64_t{1} << 31) || offset > static_cast<uint64_t>(LONG_MAX) ||
      std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return std::nullopt;
  return bytes;
}

// The central directory's names, from the end record at `end` (a zip64 end record when its
// locator stands before it), or none when that directory does not hold `expected` entries.
std::optional<std::vector<std::string>> NamesFrom(std::FILE* f, uint64_t fileSize, uint64_t end, size_t expected) {
  auto record = ReadAt(f, end, 22);
  if (!record) return std::nullopt;
  auto* r = reinterpret_cast<const unsigned char*>(record->data());
  uint64_t entries = Le(r + 10, 2), size = Le(r + 12, 4), offset = Le(r + 16, 4);
  // The zip64 locator is 20 bytes long and ends where the end record begins. Its byte 8 holds the
  // position of the zip64 end record, whose wider fields replace all three values. A locator that
  // leads to no such record gives none, with no fallback to the short fields.
  if (end >= 20) {
    auto locator = ReadAt(f, end - 20, 20);
    if (locator && locator->compare(0, 4, "PK\x06\x07") == 0) {
      auto* l = reinterpret_cast<const unsigned char*>(locator->data());
      auto big = ReadAt(f, Le(l + 8, 8), 56);
      if (!big || big->compare(0, 4, "PK\x06\x06") != 0) return std::nullopt;
      auto* b = reinterpret_cast<const unsigned char*>(big->data());
      entries = Le(b + 32, 8), size = Le(b + 40, 8), offset = Le(b + 48, 8);
    }
  }
  // The offset is compared first so that fileSize - offset cannot wrap. A directory header takes
  // at least 46 bytes, so 100 bytes hold at most 2 entries, and a larger count is refused before
  // anything is reserved.
  if (entries != expected || offset > fileSize || size > fileSize - offset || entries > size / 46) return std::nullopt;
  auto directory = ReadAt(f, offset, size);
  if (!directory) return std::nullopt;
  auto* d = reinterpret_cast<const unsigned char*>(directory->data());
  std::vector<std::string> names;
  names.reserve(expected);
  size_t at = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    // The position never passes the directory's end, because the check on the three variable
    // lengths below comes before each advance; the subtractions therefore cannot wrap.
    if (directory->size() - at < 46 || directory->compare(at, 4, "PK\x01\x02") != 0) return std::nullopt;
    size_t nameLength = Le(d + at + 28, 2), extra = Le(d + at + 30, 2), comment = Le(d + at + 32, 2);
    if (directory->size() - at - 46 < nameLength + extra + comment) return std::nullopt;
    names.push_back(directory->substr(at + 46, nameLength));
    at += 46 + nameLength + extra + comment;
  }
  return names;
}

// True when `raw` is the name libzip reads as `read`: libzip hands a NUL in a stored name on as
// a space, so those two must be the only bytes that differ.
bool SameName(std::string_view raw, std::string_view read) {
  if (raw.size() != read.size()) return false;
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] != read[i] && !(raw[i] == '\0' && read[i] == ' ')) return false;
  return true;
}

// The names exactly as the archive stores them, NUL bytes included: the central directory of
// the end record (searched as libzip does, in the last 64 KiB) whose names are libzip's.
std::optional<std::vector<std::string>> StoredNames(const std::string& path, const std::vector<std::string>& read) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  long length = std::ftell(f.get());
  if (length < 22) return std::nullopt;
  uint64_t fileSize = static_cast<uint64_t>(length);
  uint64_t tailStart = fileSize > 65535 + 22 ? fileSize - 65535 - 22 : 0;
  auto tail = ReadAt(f.get(), tailStart, fileSize - tailStart);
  if (!tail) return std::nullopt;
  // Searches backwards from the last place where a 22-byte record fits. The signature can also
  // turn up inside the archive comment or entry data, so a candidate whose directory does not
  // match is skipped and the search goes on.
  for (size_t at = tail->size() - 22 + 1; at-- > 0;) {
    if (tail->compare(at, 4, "PK\x05\x06") != 0) continue;
    auto names = NamesFrom(f.get(), fileSize, tailStart + at, read.size());
    if (!names) continue;
    bool same = true;
    for (size_t i = 0; same && i < read.size(); ++i) same = SameName((*names)[i], read[i]);
    if (same) return names;
  }
  return std::nullopt;
}
}  // namespace

// A constructor that throws gets no destructor call, so each throw statement after a successful
// zip_open discards the handle first.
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
  bool spaces = false;
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) {
      zip_discard(zip_);
      throw ZipReadError("cannot read the entry names of " + path);
    }
    names_.emplace_back(raw);
    spaces = spaces || names_.back().find(' ') != std::string::npos;
  }
  if (spaces) {
    // A space may stand for a stored NUL, which the guard must see: the stored names decide.
    auto stored = StoredNames(path, names_);
    if (!stored) {
      zip_discard(zip_);
      throw ZipReadError("cannot read the stored entry names of " + path);
    }
    names_ = std::move(*stored);
  }
  safe_.reserve(names_.size());
  for (const std::string& name : names_) {
    auto safe = CheckEntryName(name);
    if (!safe) {
      zip_discard(zip_);
      throw UnsafeEntryError(name, "unsafe entry name " + QuotedEntryName(name) + " in " + path);
    }
    safe_.push_back(std::move(*safe));
  }
}

ZipReader::~ZipReader() {
  if (zip_) zip_discard(zip_);
}

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
}  // namespace

fs::path ZipReader::ExtractTo(size_t index, const fs::path& folder) {
  TargetFolder target(folder);
  return ExtractTo(index, target);
}

fs::path ZipReader::ExtractTo(size_t index, TargetFolder& target) {
  const SafeEntryName& safe = safe_.at(index);
  const fs::path& folder = target.path();
  // An empty relative path stands for the target itself; joining it would leave a trailing
  // separator on the path.
  fs::path full = safe.relative.empty() ? folder : folder / safe.relative;
  if (!IsInsideFolder(folder, full))  // the guard already made sure; this keeps the promise local
    throw UnsafeEntryError(names_[index], "unsafe entry name " + QuotedEntryName(names_[index]) + " in " + path_);
  if (safe.folder) {
    target.MakeFolder(safe.relative);
    return full;
  }
  // The entry is opened before the file is created, so an entry that libzip cannot open leaves an
  // existing file untruncated.
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip_, index, 0));
  if (!entry) throw ZipReadError("cannot read the entry " + QuotedEntryName(names_[index]) + " of " + path_ + ": " +
                                 zip_strerror(zip_));
  int fd = target.CreateFile(safe.relative);
  std::unique_ptr<std::FILE, FileCloser> out(::fdopen(fd, "wb"));
  if (!out) {
    // fdopen did not take the descriptor over, so it is closed here, and errno is saved before
    // close can change it.
    int error = errno;
    ::close(fd);
    throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(error));
  }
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
  // Written gets the bare descriptor, so the bytes still in the stdio buffer must reach it first.
  if (std::fflush(out.get()) != 0) throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(errno));
  target.Written(fileno(out.get()), safe.relative);
  // Released first because fclose ends the stream even when it fails, and the deleter would close
  // it a second time. The direct call lets a late write error be seen.
  std::FILE* f = out.release();
  if (std::fclose(f) != 0) throw ZipWriteError("cannot write " + full.string() + ": " + std::strerror(errno));
  return full;
}

}  // namespace content
