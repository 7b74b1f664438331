#pragma once
// The schema importer behind the "pb" module, and the printer through which it reports parse
// and build errors.
#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/native/ProtoSchemas.h"
#include "core/native/ProtoSourceTree.h"

namespace core {

// Writes every parse and build error as "file:line:column:message" to the standard error stream
// (zero-based line and column; line -1 for an error about the whole file). Warnings are dropped.
class ImportErrorPrinter final : public google::protobuf::compiler::MultiFileErrorCollector {
 public:
  void AddError(const std::string& filename, int line, int column, const std::string& message) override;
  void AddWarning(const std::string&, int, int, const std::string&) override {}
};

// The run-time schema state of the "pb" script module: `.proto` schemas imported from disk
// (virtual names mapped through the source tree, rooted at the run's schema root, $PROTO_PATH by
// default) or from memory, and new empty messages of the imported types. Used only on the thread
// that owns the Lua state.
class ProtoImporter {
 public:
  // The process-wide importer, made on first use and never destroyed.
  static ProtoImporter& Instance();

  // The start of a run of the host: the process-wide importer (made here when it does not exist
  // yet) forgets every schema and mapping of earlier runs, and the empty prefix maps to the run's
  // own schema root, said on stdout as at construction.
  static ProtoImporter& BeginRun(const std::string& root);

  // Maps the empty prefix to `root` (DefaultRoot() when not given) and says so on stdout.
  ProtoImporter();
  explicit ProtoImporter(const std::string& root);
  // $PROTO_PATH, or the empty folder when it is unset.
  static std::string DefaultRoot();
  ProtoImporter(const ProtoImporter&) = delete;
  ProtoImporter& operator=(const ProtoImporter&) = delete;

  // True when the file and everything it imports are in the pool. Failures are written to stderr.
  bool Import(const std::string& fileName);
  // As Import, with the file's own text from `data`; the first schema under a name wins.
  bool ImportByData(const std::string& name, const void* data, int32_t size);

  void MapPath(const std::string& virtualPrefix, const std::string& diskFolder);
  // Forgets every imported schema. Messages made before stay valid memory but are no longer current.
  void Clean();
  // Removes every mapping, the root's included.
  void ClearMappings();

  // A new empty message of the full type name, or null. The message keeps its schemas alive
  // across a Clean (see IsCurrent).
  std::shared_ptr<google::protobuf::Message> NewMessage(std::string_view typeName);

  // Counts Clean calls: what was looked up in the schemas of an earlier count is gone.
  uint64_t Generation() const { return generation_; }
  // The count itself, for holders that compare against it on every access.
  const uint64_t& GenerationCounter() const { return generation_; }
  // Whether the message's type comes from the schemas imported since the last Clean.
  bool IsCurrent(const google::protobuf::Message& message) const;
  const google::protobuf::DescriptorPool& Pool() const { return schemas_->Pool(); }
  const ProtoSourceTree& Sources() const { return *sourceTree_; }

 private:
  std::shared_ptr<ProtoSourceTree> sourceTree_;
  std::shared_ptr<ImportErrorPrinter> errorCollector_;
  std::shared_ptr<ProtoSchemas> schemas_;
  uint64_t generation_ = 1;
};

}  // namespace core
