#include "core/native/ProtoImporter.h"

#include <cstdio>
#include <cstdlib>

namespace core {

namespace gp = google::protobuf;

void ImportErrorPrinter::AddError(const std::string& filename, int line, int column, const std::string& message) {
  std::fprintf(stderr, "%s:%d:%d:%s\n", filename.c_str(), line, column, message.c_str());
}

namespace {
// Never destroyed: messages still held by a Lua state at exit may outlive static destructors.
ProtoImporter*& InstanceSlot() {
  static ProtoImporter* instance = nullptr;
  return instance;
}
}  // namespace

ProtoImporter& ProtoImporter::Instance() {
  ProtoImporter*& instance = InstanceSlot();
  if (instance == nullptr) instance = new ProtoImporter();
  return *instance;
}

ProtoImporter& ProtoImporter::BeginRun(const std::string& root) {
  ProtoImporter*& instance = InstanceSlot();
  if (instance == nullptr) {
    instance = new ProtoImporter(root);
    return *instance;
  }
  instance->Clean();
  instance->ClearMappings();
  instance->MapPath("", root);
  std::printf("[ProtoImporter] protopath:%s\n", root.c_str());
  std::fflush(stdout);
  return *instance;
}

ProtoImporter::ProtoImporter() : ProtoImporter(DefaultRoot()) {}

ProtoImporter::ProtoImporter(const std::string& root)
    : sourceTree_(std::make_shared<ProtoSourceTree>()),
      errorCollector_(std::make_shared<ImportErrorPrinter>()),
      schemas_(std::make_shared<ProtoSchemas>(sourceTree_, errorCollector_)) {
  MapPath("", root);
  std::printf("[ProtoImporter] protopath:%s\n", root.c_str());
  std::fflush(stdout);
}

std::string ProtoImporter::DefaultRoot() {
  const char* root = std::getenv("PROTO_PATH");
  return root != nullptr ? root : "";
}

bool ProtoImporter::Import(const std::string& fileName) {
  if (schemas_->Import(fileName) != nullptr) return true;
  std::fprintf(stderr, "import (%s) file descriptor error\n", fileName.c_str());
  return false;
}

bool ProtoImporter::ImportByData(const std::string& name, const void* data, int32_t size) {
  const bool usable = size >= 0 && (data != nullptr || size == 0);
  const std::string_view text = usable && size > 0
                                    ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
                                    : std::string_view();
  if (usable && schemas_->ImportByData(name, text) != nullptr) return true;
  std::fprintf(stderr, "import (%s) file descriptor by data error\n", name.c_str());
  return false;
}

void ProtoImporter::MapPath(const std::string& virtualPrefix, const std::string& diskFolder) {
  sourceTree_->MapPath(virtualPrefix, diskFolder);
}

void ProtoImporter::Clean() {
  schemas_ = std::make_shared<ProtoSchemas>(sourceTree_, errorCollector_);
  ++generation_;
}

void ProtoImporter::ClearMappings() { sourceTree_->ClearMappings(); }

std::shared_ptr<gp::Message> ProtoImporter::NewMessage(std::string_view typeName) {
  std::unique_ptr<gp::Message> message = schemas_->NewMessage(typeName);
  if (message == nullptr) return nullptr;
  // The message is destroyed before the schemas it was made from.
  struct Owner {
    std::shared_ptr<ProtoSchemas> schemas;
    std::unique_ptr<gp::Message> message;
  };
  auto owner = std::make_shared<Owner>(Owner{schemas_, std::move(message)});
  return std::shared_ptr<gp::Message>(owner, owner->message.get());
}

bool ProtoImporter::IsCurrent(const gp::Message& message) const {
  return message.GetDescriptor()->file()->pool() == &schemas_->Pool();
}

}  // namespace core
