#pragma once
// Packs a folder of scripts the way the host reads them on a device: every `*.lua` into the
// script bundle named after its folder (OUT/lua/<bundle>.bundle), as a marked buffer under the
// script key or plain; every schema of the schema folder `Proto/` into OUT/proto under the name
// `pb.load` takes (see content/pack/ScriptSources.h). Everything is read and checked (every script
// compiles) before anything is written, bundles in OUT/lua that no longer have sources are
// removed, and the output is the same bytes for the same input.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/pack/ScriptSources.h"

namespace core {
class HostSettings;
}

namespace content {

struct ScriptPackResult {
  size_t scripts = 0;
  size_t bundles = 0;
  size_t schemas = 0;
  size_t removed = 0;                 // bundles in OUT/lua without sources, deleted
  std::vector<std::string> warnings;  // one line each (an empty folder, schemas that are left out)
};

class ScriptPacker {
 public:
  // Scripts written as marked buffers under key (kScriptKeyLength characters, else ScriptPackError).
  static ScriptPacker Marked(std::string key);
  // Scripts written as they are.
  static ScriptPacker Plain();
  // Marked under the "scriptKey" setting; ScriptPackError when it is missing or malformed.
  static ScriptPacker FromSettings(const core::HostSettings& settings);

  bool marked() const { return key_.has_value(); }
  // A script's bytes as this packer writes them: marked under the key, or as they are.
  std::string Encode(const std::string& plain) const;

  // Packs source into out (made when missing). A folder out inside source is not packed.
  // `shownAs` names source in messages (see ScriptSources::Read).
  ScriptPackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out,
                        std::string_view shownAs = "") const;

 private:
  explicit ScriptPacker(std::optional<std::string> key) : key_(std::move(key)) {}
  std::optional<std::string> key_;
};

// Deletes the files under `folder` whose names end in `suffix` and that are not in `kept`
// (paths relative to folder, '/' form); only the folder itself when `recursive` is false.
// Returns how many; ScriptPackError when one cannot be deleted.
size_t RemoveStaleFiles(const std::filesystem::path& folder, std::string_view suffix,
                        const std::vector<std::string>& kept, bool recursive);

// Makes a folder (and its parents); ScriptPackError naming it when that fails.
void MakeOutputFolder(const std::filesystem::path& path);
// Writes a whole file; ScriptPackError naming it when that fails.
void WriteOutputFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace content
