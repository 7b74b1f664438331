#pragma once
// Packs a folder of scripts the way the host reads them on a device: every `*.lua` into the
// script bundle named after its folder (OUT/lua/<bundle>.bundle), as a marked buffer under the
// script key or plain; every `*.proto` schema into OUT/proto for the proto importer's root.
// Everything is read and checked before anything is written, and the output is the same bytes
// for the same input.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace core {
class HostSettings;
}

namespace content {

// A source folder that is missing, a script key that is missing or malformed, a file that cannot
// be read or written, or two scripts that would land on the same bundle asset.
class ScriptPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptPackResult {
  size_t scripts = 0;
  size_t bundles = 0;
  size_t schemas = 0;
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

  // Packs source into out (made when missing). A folder out inside source is not packed.
  ScriptPackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out) const;

 private:
  explicit ScriptPacker(std::optional<std::string> key) : key_(std::move(key)) {}
  std::optional<std::string> key_;
};

}  // namespace content
