/*
 * Turns relative paths into open descriptors by walking from fd_ one segment at a time, and
 * remembers what still has to reach the disk. A file goes through CreateFile, the caller's writes,
 * Written and the caller's close. Flush comes last and reopens by name what files_ and written_
 * recorded on the way. Failed opens and flushes surface as ZipWriteError with the system's reason.
 */
#include "content/install/TargetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace content {

namespace fs = std::filesystem;

namespace {
std::string Why(int error) { return std::strerror(error); }

// Closes on every path out of a scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Leaves -1 behind, so the destructor does not close a descriptor that now belongs to the
  // caller.
  int release() { return std::exchange(fd, -1); }
};

// Asked only after an open has failed, to choose the message; the refusal itself comes from
// O_NOFOLLOW. It may change errno, so callers save errno first.
bool IsLink(int folder, const char* name) {
  struct stat st{};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

[[noreturn]] void LinkInTheWay(const fs::path& path) {
  throw ZipWriteError("a symbolic link stands at " + path.string() + "; it is not followed");
}
}  // namespace

TargetFolder::TargetFolder(const fs::path& folder, Durability durability, FlushObserver observer)
    : path_(folder.lexically_normal()), durability_(durability), observer_(std::move(observer)) {
  if (!path_.has_filename() && path_.has_parent_path()) path_ = path_.parent_path();  // "dir/" is "dir"
  std::error_code ec;
  // The result is not tested by itself: the open below decides, and ec only supplies the more
  // exact reason when that open fails.
  fs::create_directories(folder, ec);
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw ZipWriteError("cannot create the folder " + folder.string() + ": " +
                                   (ec ? ec.message() : Why(errno)));
}

TargetFolder::~TargetFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int TargetFolder::OpenFolder(std::string_view relative, bool make) {
  // The walk closes each descriptor it leaves, so it starts on a duplicate and fd_ stays open. An
  // empty path thus also returns a descriptor that the caller must close.
  Fd current(::dup(fd_));
  if (current.fd < 0) throw ZipWriteError("cannot open the folder " + path_.string() + ": " + Why(errno));
  fs::path at = path_;
  std::string done;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string segment(relative.substr(start, end - start));
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    at /= segment;
    if (segment == "..") throw ZipWriteError("the path " + at.string() + " climbs out of " + path_.string());
    // A failed mkdirat is not an error yet, since the folder usually exists already; the open
    // below decides. The new entry lives in the parent, so `done` still names the parent here:
    // making "a/b" from nothing records "" and then "a".
    if (make && ::mkdirat(current.fd, segment.c_str(), 0755) == 0) written_.insert(done);
    int next = ::openat(current.fd, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int error = errno;
      // A link opened with O_DIRECTORY can also end in ENOTDIR, so it is looked for before the
      // error is reported as "not a folder".
      if (IsLink(current.fd, segment.c_str())) LinkInTheWay(at);
      throw ZipWriteError("cannot create the folder " + at.string() + ": " +
                          (error == ENOTDIR ? std::string("not a folder") : Why(error)));
    }
    ::close(current.fd);
    current.fd = next;
    done += done.empty() ? segment : "/" + segment;
  }
  return current.release();
}

void TargetFolder::MakeFolder(std::string_view relative) { ::close(OpenFolder(relative, true)); }

int TargetFolder::CreateFile(std::string_view relative) {
  size_t slash = relative.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  fs::path full = path_ / std::string(relative);
  Fd parent(OpenFolder(folder, true));
  // Must be asked before the open, because O_CREAT hides the difference afterwards.
  bool existed = ::faccessat(parent.fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  // No link is followed, and a pipe standing there fails at once instead of blocking.
  Fd file(::openat(parent.fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  if (file.fd < 0) {
    int error = errno;
    if (IsLink(parent.fd, name.c_str())) LinkInTheWay(full);
    throw ZipWriteError("cannot write " + full.string() + ": " + Why(error));
  }
  struct stat st{};
  // A device, or a pipe that already has a reader, can still open for writing, so the type is
  // checked on the descriptor itself.
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw ZipWriteError("cannot write " + full.string() + ": not a file");
  // The flag was needed for the open alone; the caller's writes expect ordinary blocking
  // behaviour.
  int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  // Truncating an existing file leaves its folder's entries as they were, so only a new name makes
  // the folder due for a flush.
  if (!existed) written_.insert(std::string(folder));
  return file.release();
}

void TargetFolder::Written(int fd, std::string_view relative) {
  if (durability_ == Durability::Plain) return;
  // The disk starts on it now; Flush waits for it, so the files are flushed together, not one
  // journal commit each.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  files_.emplace_back(relative);
}

void TargetFolder::Synced(int fd, const fs::path& path) {
  if (::fsync(fd) != 0) throw ZipWriteError("cannot flush the folder " + path.string() + ": " + Why(errno));
  if (observer_) observer_(path);
}

// Files go first, then the folders that name them, then the folder that names the target.
void TargetFolder::Flush() {
  if (durability_ == Durability::Plain) return;
  for (const std::string& file : files_) {
    size_t slash = file.rfind('/');
    // Opened without `make`: a folder that has vanished since fails the flush instead of coming
    // back empty.
    Fd folder(OpenFolder(slash == std::string::npos ? std::string_view() : std::string_view(file).substr(0, slash), false));
    const char* name = file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    Fd fd(::openat(folder.fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) throw ZipWriteError("cannot flush " + (path_ / file).string() + ": " + Why(errno));
    if (::fsync(fd.fd) != 0) throw ZipWriteError("cannot flush " + (path_ / file).string() + ": " + Why(errno));
    if (observer_) observer_(path_ / file);
  }
  // Reached only when every file was flushed; after a failure the list stays whole. written_ is
  // not cleared, so a later Flush syncs those folders again.
  files_.clear();
  written_.insert("");  // the target itself, whose own entry is flushed below
  for (const std::string& folder : written_) {
    Fd fd(OpenFolder(folder, false));
    Synced(fd.fd, folder.empty() ? path_ : path_ / folder);
  }
  // A bare relative target such as "out" has no parent path; its entry lies in the current folder.
  fs::path parent = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  Fd fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd < 0) throw ZipWriteError("cannot flush the folder " + parent.string() + ": " + Why(errno));
  Synced(fd.fd, parent);
}

}  // namespace content
