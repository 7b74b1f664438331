#pragma once
// One generation of imported `.proto` schemas, replaced whole when scripts forget every schema.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/native/ProtoSourceDatabase.h"

namespace core {

// One generation of imported schemas: the source database, the descriptor pool built from it and
// the message factory over that pool. Forgetting every schema means replacing the whole set, so
// prototypes cached by the factory never outlive their descriptors; a set stays alive while any
// message made from it does (see ProtoImporter::NewMessage).
class ProtoSchemas {
 public:
  ProtoSchemas(std::shared_ptr<google::protobuf::compiler::SourceTree> sourceTree,
               std::shared_ptr<google::protobuf::compiler::MultiFileErrorCollector> errorCollector);
  ProtoSchemas(const ProtoSchemas&) = delete;
  ProtoSchemas& operator=(const ProtoSchemas&) = delete;

  // The file and everything it imports, found by virtual name; null on failure.
  const google::protobuf::FileDescriptor* Import(const std::string& name);
  // The file's own text from `data`; its imports by name. A name already in the pool is returned
  // as it is, without parsing `data`.
  const google::protobuf::FileDescriptor* ImportByData(const std::string& name, std::string_view data);

  // A new empty message of the full type name; null when no imported file defines it.
  std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view typeName);

  const google::protobuf::DescriptorPool& Pool() const { return pool_; }

 private:
  // Declared in destruction order: messages' prototypes, then descriptors, then the database.
  std::shared_ptr<google::protobuf::compiler::SourceTree> sourceTree_;
  std::shared_ptr<google::protobuf::compiler::MultiFileErrorCollector> errorCollector_;
  ProtoSourceDatabase database_;
  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_;
  // Prototypes of the types found so far (the pool only grows), by full name without a copy.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, const google::protobuf::Message*, NameHash, std::equal_to<>> prototypes_;
};

}  // namespace core
