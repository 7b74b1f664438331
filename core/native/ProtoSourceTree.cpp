#include "core/native/ProtoSourceTree.h"

#include <fcntl.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

namespace core {
namespace {

// Drops "." parts and repeated slashes, keeping a leading and a trailing slash.
std::string CanonicalizePath(std::string_view path) {
  std::string result;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && part != ".") {
      if (!result.empty()) result += '/';
      result += part;
    }
    pos = end + 1;
  }
  if (!path.empty() && path.front() == '/') result.insert(result.begin(), '/');
  if (!path.empty() && path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
  return result;
}

bool ContainsParentReference(std::string_view path) {
  return path == ".." || path.starts_with("../") || path.ends_with("/..") ||
         path.find("/../") != std::string_view::npos;
}

// Maps a virtual name through one (prefix, folder) pair; false when the prefix does not apply.
bool ApplyMapping(std::string_view filename, std::string_view oldPrefix, std::string_view newPrefix,
                  std::string& result) {
  std::string_view rest;
  if (oldPrefix.empty()) {
    // The empty prefix matches every relative name.
    if (ContainsParentReference(filename) || filename.starts_with('/')) return false;
    rest = filename;
  } else if (filename.starts_with(oldPrefix)) {
    if (filename.size() == oldPrefix.size()) {
      result.assign(newPrefix);
      return true;
    }
    // "foo/bar" is not a prefix of "foo/barbaz": the prefix must end at a folder boundary.
    if (filename[oldPrefix.size()] == '/') {
      rest = filename.substr(oldPrefix.size() + 1);
    } else if (oldPrefix.back() == '/') {
      rest = filename.substr(oldPrefix.size());
    } else {
      return false;
    }
    if (ContainsParentReference(rest)) return false;
  } else {
    return false;
  }
  result.assign(newPrefix);
  if (!result.empty()) result += '/';
  result += rest;
  return true;
}

}  // namespace

void ProtoSourceTree::MapPath(const std::string& virtualPath, const std::string& diskPath) {
  mappings_.push_back({virtualPath, CanonicalizePath(diskPath)});
}

void ProtoSourceTree::ClearMappings() { mappings_.clear(); }

std::vector<std::string> ProtoSourceTree::DiskFilesFor(const std::string& filename) const {
  std::vector<std::string> files;
  if (filename != CanonicalizePath(filename) || ContainsParentReference(filename) ||
      filename.find('\\') != std::string::npos)
    return files;
  for (const Mapping& mapping : mappings_) {
    std::string diskFile;
    if (ApplyMapping(filename, mapping.virtualPath, mapping.diskPath, diskFile)) files.push_back(diskFile);
  }
  return files;
}

google::protobuf::io::ZeroCopyInputStream* ProtoSourceTree::Open(const std::string& filename) {
  // The compiler identifies files by name, so only one spelling of each name is accepted.
  if (filename != CanonicalizePath(filename) || ContainsParentReference(filename) ||
      filename.find('\\') != std::string::npos) {
    lastError_ = "Backslashes, consecutive slashes, \".\", or \"..\" are not allowed in the virtual path";
    return nullptr;
  }
  for (const Mapping& mapping : mappings_) {
    std::string diskFile;
    if (!ApplyMapping(filename, mapping.virtualPath, mapping.diskPath, diskFile)) {
      std::fprintf(stderr, "Apply Mapping for file :%s failed\n", filename.c_str());
      continue;
    }
    if (auto* stream = OpenDiskFile(diskFile)) return stream;
    if (errno == EACCES) {
      lastError_ = "Read access is denied for file: " + diskFile;
      return nullptr;
    }
  }
  lastError_ = "File not found.";
  return nullptr;
}

google::protobuf::io::ZeroCopyInputStream* ProtoSourceTree::OpenDiskFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // A folder opens on Linux but reads as nothing; it is not a schema file.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      auto stream = std::make_unique<google::protobuf::io::FileInputStream>(fd);
      stream->SetCloseOnDelete(true);
      return stream.release();
    }
    ::close(fd);
    errno = EISDIR;
  }
  const int openErrno = errno;
  std::fprintf(stderr, "OpenDiskFile-> open file %s failed\n", path.c_str());
  errno = openErrno;
  return nullptr;
}

}  // namespace core
