#pragma once
// Packs a game folder into the layout that resources mode reads from <data path>/Resources:
// every script of DIR/Lua as the resource Lua/<name>.lua.bytes (marked under the script key, or
// plain), and the game's schema as the one schema resource Lua/Proto/Protos.bytes. Resources
// mode imports that one text for every `pb.load` name, so the schema folder DIR/Lua/Proto may
// hold one `.proto` at most; more is an error naming them. Everything is read and checked
// (every script compiles) before anything is written; script resources in OUT/Lua that no longer
// have sources are removed, and nothing else in OUT is touched.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "content/pack/ScriptPacker.h"

namespace content {

struct ResourcesPackResult {
  size_t scripts = 0;
  size_t schemas = 0;  // 0 or 1
  size_t removed = 0;  // script resources without sources, deleted
  std::vector<std::string> warnings;
};

class ResourcesPacker {
 public:
  // The scripts are written as `scripts` writes them (marked or plain).
  explicit ResourcesPacker(ScriptPacker scripts) : scripts_(std::move(scripts)) {}

  bool marked() const { return scripts_.marked(); }

  // `source` is the game folder (scripts in source/Lua), `out` the resources folder.
  ResourcesPackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out) const;

 private:
  ScriptPacker scripts_;
};

}  // namespace content
