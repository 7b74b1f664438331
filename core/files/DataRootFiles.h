#pragma once
// Files the host writes under the data root on a script's behalf (camera snapshots,
// screenshots). A name a script gives is resolved against GameUtility::DataRoot() and must stay
// inside it: a relative name is under the root, an absolute one must already lie in it, and a
// ".." (or a symbolic link) that climbs out is refused before anything is written. Writes
// replace the file whole (a temporary file beside it, then a rename), so a failed write leaves
// the old file as it was.
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace core {

// A name that leads outside the data root (or is empty, holds a NUL, or names the root itself).
class PathOutsideDataRootError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// A file under the data root that cannot be written (a missing folder, no permission, a full disk).
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataRootFiles {
 public:
  // The absolute path of `name` under the data root. Throws PathOutsideDataRootError.
  static std::filesystem::path Resolve(std::string_view name);
  // Resolves `name` and writes `bytes` to it, replacing a file that is there; returns the path.
  // Throws PathOutsideDataRootError or FileWriteError (the folder must exist).
  static std::filesystem::path Write(std::string_view name, std::string_view bytes);
};

}  // namespace core
