#include "core/native/ProtoSchemas.h"

namespace core {

namespace gp = google::protobuf;

ProtoSchemas::ProtoSchemas(std::shared_ptr<gp::compiler::SourceTree> sourceTree,
                           std::shared_ptr<gp::compiler::MultiFileErrorCollector> errorCollector)
    : sourceTree_(std::move(sourceTree)),
      errorCollector_(std::move(errorCollector)),
      database_(sourceTree_.get(), errorCollector_.get()),
      pool_(&database_, database_.GetValidationErrorCollector()),
      factory_(&pool_) {
  pool_.EnforceWeakDependencies(true);
}

const gp::FileDescriptor* ProtoSchemas::Import(const std::string& name) {
  // The pool clears its known-bad names itself at the start of every lookup.
  const gp::FileDescriptor* file = pool_.FindFileByName(name);
  database_.ClearSourceLocations();
  return file;
}

const gp::FileDescriptor* ProtoSchemas::ImportByData(const std::string& name, std::string_view data) {
  // The pool asks its database only for names it does not hold yet, so a name already built
  // keeps its first schema and `data` is never parsed.
  struct BufferedFileScope {
    ProtoSourceDatabase& database;
    ~BufferedFileScope() { database.ClearBufferedFile(); }
  } scope{database_};
  database_.SetBufferedFile(name, data);
  const gp::FileDescriptor* file = pool_.FindFileByName(name);
  database_.ClearSourceLocations();
  return file;
}

std::unique_ptr<gp::Message> ProtoSchemas::NewMessage(std::string_view typeName) {
  if (auto it = prototypes_.find(typeName); it != prototypes_.end())
    return std::unique_ptr<gp::Message>(it->second->New());
  const gp::Descriptor* type = pool_.FindMessageTypeByName(std::string(typeName));
  if (type == nullptr) return nullptr;
  const gp::Message* prototype = factory_.GetPrototype(type);
  if (prototype == nullptr) return nullptr;
  prototypes_.emplace(typeName, prototype);
  return std::unique_ptr<gp::Message>(prototype->New());
}

}  // namespace core
