#pragma once
// The descriptor database that parses `.proto` sources, from the source tree or from memory, for
// the importer's descriptor pool.
#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Turns `.proto` source into file descriptor protos for a descriptor pool, like protobuf's
// SourceTreeDescriptorDatabase, and can also parse one file's text from a buffer in memory.
// Parse errors go to the error collector with the file name; build errors that the pool reports
// through GetValidationErrorCollector() get the line and column the parser recorded.
class ProtoSourceDatabase final : public google::protobuf::DescriptorDatabase {
 public:
  ProtoSourceDatabase(google::protobuf::compiler::SourceTree* sourceTree,
                      google::protobuf::compiler::MultiFileErrorCollector* errorCollector);
  ProtoSourceDatabase(const ProtoSourceDatabase&) = delete;
  ProtoSourceDatabase& operator=(const ProtoSourceDatabase&) = delete;

  // The file's text comes from the buffer given to SetBufferedFile when the names match,
  // otherwise from the source tree.
  bool FindFileByName(const std::string& filename, google::protobuf::FileDescriptorProto* output) override;
  bool FindFileContainingSymbol(const std::string&, google::protobuf::FileDescriptorProto*) override { return false; }
  bool FindFileContainingExtension(const std::string&, int, google::protobuf::FileDescriptorProto*) override {
    return false;
  }

  // Parses `data` as the `.proto` source of the file `name`.
  bool FindFileByNameWithData(const std::string& name, std::string_view data,
                              google::protobuf::FileDescriptorProto* output);

  // While set, a lookup of `name` parses `data` (which must outlive the setting) instead of the disk.
  void SetBufferedFile(const std::string& name, std::string_view data);
  void ClearBufferedFile();

  // Forgets the source locations of files already built; call between top-level imports.
  void ClearSourceLocations() { sourceLocations_.Clear(); }

  google::protobuf::DescriptorPool::ErrorCollector* GetValidationErrorCollector() { return &validationErrors_; }

 private:
  class ValidationErrorCollector final : public google::protobuf::DescriptorPool::ErrorCollector {
   public:
    explicit ValidationErrorCollector(ProtoSourceDatabase& owner) : owner_(owner) {}
    void AddError(const std::string& filename, const std::string& elementName,
                  const google::protobuf::Message* descriptor, ErrorLocation location,
                  const std::string& message) override;
    void AddWarning(const std::string& filename, const std::string& elementName,
                    const google::protobuf::Message* descriptor, ErrorLocation location,
                    const std::string& message) override;

   private:
    void Locate(const std::string& elementName, const google::protobuf::Message* descriptor, ErrorLocation location,
                int& line, int& column) const;
    ProtoSourceDatabase& owner_;
  };

  bool Parse(const std::string& filename, google::protobuf::io::ZeroCopyInputStream& input,
             google::protobuf::FileDescriptorProto* output);

  struct BufferedFile {
    std::string name;
    std::string_view data;
  };

  google::protobuf::compiler::SourceTree* sourceTree_;
  google::protobuf::compiler::MultiFileErrorCollector* errorCollector_;
  google::protobuf::compiler::SourceLocationTable sourceLocations_;
  ValidationErrorCollector validationErrors_{*this};
  std::optional<BufferedFile> buffered_;
};

}  // namespace core
