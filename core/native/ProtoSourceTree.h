#pragma once
// The importer's source tree: virtual `.proto` path prefixes mapped to folders on disk.
#include <google/protobuf/compiler/importer.h>

#include <string>
#include <vector>

namespace core {

// The importer's view of `.proto` files on disk: virtual path prefixes mapped to disk folders,
// searched in the order they were added. Behaves like protobuf's DiskSourceTree, and adds what
// that class lacks: removing every mapping, and two diagnostics on the standard error stream
// (a mapping that does not apply to a name, a disk file that cannot be opened).
class ProtoSourceTree final : public google::protobuf::compiler::SourceTree {
 public:
  ProtoSourceTree() = default;
  ProtoSourceTree(const ProtoSourceTree&) = delete;
  ProtoSourceTree& operator=(const ProtoSourceTree&) = delete;

  // Appends a mapping; earlier mappings are tried first. An empty prefix maps every relative name.
  void MapPath(const std::string& virtualPath, const std::string& diskPath);
  void ClearMappings();
  size_t MappingCount() const { return mappings_.size(); }

  // The disk files a virtual name maps to, in search order, without opening them or writing a
  // diagnostic (empty for a name the tree refuses).
  std::vector<std::string> DiskFilesFor(const std::string& filename) const;

  // The caller owns the stream; null when no mapping finds a readable file.
  google::protobuf::io::ZeroCopyInputStream* Open(const std::string& filename) override;
  std::string GetLastErrorMessage() override { return lastError_; }

 private:
  struct Mapping {
    std::string virtualPath;
    std::string diskPath;
  };

  google::protobuf::io::ZeroCopyInputStream* OpenDiskFile(const std::string& path);

  std::vector<Mapping> mappings_;
  std::string lastError_;
};

}  // namespace core
