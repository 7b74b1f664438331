#include "core/native/ProtoSourceDatabase.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <memory>

namespace core {
namespace {

namespace gp = google::protobuf;

// Tokenizer and parser errors of one file, forwarded with its name; remembers that one happened.
class FileErrorCollector final : public gp::io::ErrorCollector {
 public:
  FileErrorCollector(const std::string& filename, gp::compiler::MultiFileErrorCollector* target)
      : filename_(filename), target_(target) {}

  void AddError(int line, gp::io::ColumnNumber column, const std::string& message) override {
    if (target_ != nullptr) target_->AddError(filename_, line, column, message);
    hadErrors_ = true;
  }
  void AddWarning(int line, gp::io::ColumnNumber column, const std::string& message) override {
    if (target_ != nullptr) target_->AddWarning(filename_, line, column, message);
  }
  bool hadErrors() const { return hadErrors_; }

 private:
  const std::string& filename_;
  gp::compiler::MultiFileErrorCollector* target_;
  bool hadErrors_ = false;
};

}  // namespace

ProtoSourceDatabase::ProtoSourceDatabase(gp::compiler::SourceTree* sourceTree,
                                         gp::compiler::MultiFileErrorCollector* errorCollector)
    : sourceTree_(sourceTree), errorCollector_(errorCollector) {}

bool ProtoSourceDatabase::FindFileByName(const std::string& filename, gp::FileDescriptorProto* output) {
  if (buffered_ && buffered_->name == filename) {
    return FindFileByNameWithData(filename, buffered_->data, output);
  }
  std::unique_ptr<gp::io::ZeroCopyInputStream> input(sourceTree_->Open(filename));
  if (input == nullptr) {
    if (errorCollector_ != nullptr) {
      errorCollector_->AddError(filename, -1, 0, sourceTree_->GetLastErrorMessage());
    }
    return false;
  }
  return Parse(filename, *input, output);
}

bool ProtoSourceDatabase::FindFileByNameWithData(const std::string& name, std::string_view data,
                                                 gp::FileDescriptorProto* output) {
  if (data.size() > static_cast<size_t>(INT_MAX)) {
    if (errorCollector_ != nullptr) errorCollector_->AddError(name, -1, 0, "File too large.");
    return false;
  }
  gp::io::ArrayInputStream input(data.data(), static_cast<int>(data.size()));
  return Parse(name, input, output);
}

bool ProtoSourceDatabase::Parse(const std::string& filename, gp::io::ZeroCopyInputStream& input,
                                gp::FileDescriptorProto* output) {
  FileErrorCollector fileErrors(filename, errorCollector_);
  gp::io::Tokenizer tokenizer(&input, &fileErrors);
  gp::compiler::Parser parser;
  if (errorCollector_ != nullptr) parser.RecordErrorsTo(&fileErrors);
  parser.RecordSourceLocationsTo(&sourceLocations_);
  output->set_name(filename);
  return parser.Parse(&tokenizer, output) && !fileErrors.hadErrors();
}

void ProtoSourceDatabase::SetBufferedFile(const std::string& name, std::string_view data) {
  buffered_ = BufferedFile{name, data};
}

void ProtoSourceDatabase::ClearBufferedFile() { buffered_.reset(); }

void ProtoSourceDatabase::ValidationErrorCollector::Locate(const std::string& elementName,
                                                           const gp::Message* descriptor, ErrorLocation location,
                                                           int& line, int& column) const {
  if (location == IMPORT) {
    owner_.sourceLocations_.FindImport(descriptor, elementName, &line, &column);
  } else {
    owner_.sourceLocations_.Find(descriptor, location, &line, &column);
  }
}

void ProtoSourceDatabase::ValidationErrorCollector::AddError(const std::string& filename,
                                                             const std::string& elementName,
                                                             const gp::Message* descriptor, ErrorLocation location,
                                                             const std::string& message) {
  if (owner_.errorCollector_ == nullptr) return;
  int line = -1;
  int column = 0;
  Locate(elementName, descriptor, location, line, column);
  owner_.errorCollector_->AddError(filename, line, column, message);
}

void ProtoSourceDatabase::ValidationErrorCollector::AddWarning(const std::string& filename,
                                                               const std::string& elementName,
                                                               const gp::Message* descriptor, ErrorLocation location,
                                                               const std::string& message) {
  if (owner_.errorCollector_ == nullptr) return;
  int line = -1;
  int column = 0;
  Locate(elementName, descriptor, location, line, column);
  owner_.errorCollector_->AddWarning(filename, line, column, message);
}

}  // namespace core
