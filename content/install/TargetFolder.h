#pragma once
// Writes files and folders below one folder without following a symbolic link that stands inside
// it. Every segment of a path is opened relative to the folder before it, without following
// links, so a link planted in the target (by an earlier extraction or another program) cannot
// carry a write outside: it fails the write instead. The target folder itself may be a link.
// A durable target flushes, on Flush, each file it wrote and every folder it wrote into, so that
// a record written after Flush never describes files a power cut could still lose.
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// A folder or file cannot be made or written (a full disk, no permission, a link in the way).
class ZipWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TargetFolder {
 public:
  enum class Durability { Plain, Flushed };
  // Called with each path once it is flushed (tests watch the order).
  using FlushObserver = std::function<void(const std::filesystem::path&)>;

  // Opens `folder`, made with its parents when missing. Throws ZipWriteError.
  explicit TargetFolder(const std::filesystem::path& folder, Durability durability = Durability::Plain,
                        FlushObserver observer = {});
  ~TargetFolder();
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Makes the folder `relative` ('/'-separated, no "." or ".." segment; empty: the target) and its
  // parents. Throws ZipWriteError.
  void MakeFolder(std::string_view relative);
  // Creates or truncates the regular file `relative` (its folders made first) and returns its
  // open descriptor, which the caller owns. Throws ZipWriteError.
  int CreateFile(std::string_view relative);
  // The file's bytes are all written to `fd` (from CreateFile): a durable target starts writing
  // it to the disk and flushes it on Flush. The caller still closes `fd`.
  void Written(int fd, std::string_view relative);
  // For a durable target: flushes every file written, every folder written into, the target and
  // the folder holding it. Throws ZipWriteError.
  void Flush();

 private:
  // The open folder `relative`, each segment made when `make` and refused when it is a link.
  int OpenFolder(std::string_view relative, bool make);
  void Synced(int fd, const std::filesystem::path& path);

  std::filesystem::path path_;
  int fd_ = -1;
  Durability durability_;
  FlushObserver observer_;
  std::set<std::string> written_;  // folders (relative) that got a new file or folder
  std::vector<std::string> files_;  // files written, flushed on Flush
};

}  // namespace content
