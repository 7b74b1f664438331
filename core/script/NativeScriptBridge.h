#pragma once
// The host's entry points into its native side for scripts: marked-buffer decoding (and, with the
// script host, the "pb" module and proto imports).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct lua_State;

namespace core {

// A marked script arrived but no script key is configured.
class MissingScriptKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A marked script that does not decode (another key, a truncated or damaged file); it names
// the script and is never handed to Lua as text.
class ScriptDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NativeScriptBridge {
 public:
  // The 16-character script key (the "scriptKey" setting); none until start-up sets it.
  static void SetScriptKey(std::optional<std::string> key);
  // Marked bytes decrypted; anything else (plain bytes, a buffer that fails to decode) unchanged.
  static std::string Decode(std::string bytes);
  // A script's bytes for Lua: plain bytes unchanged, marked bytes decrypted; a marked buffer
  // that does not decode (its payload not whole words, or its length word out of range) is
  // ScriptDecodeError naming the script.
  static std::string DecodeScript(std::string_view name, std::string bytes);

  // Opens the "pb" module into the state (sets the global pb).
  static void OpenPb(lua_State* L);
  static void ImportProtoFile(const std::string& path);
  static void ImportProtoData(const std::string& name, std::string_view data);
  // Imports one schema into the "pb" importer, from resources, a packaged path or the editor.
  static void LoadProto(const std::string& name);

 private:
  // Imports `file` by path for pb.load(name); a file that no mapping finds is one warning line.
  static void ImportSchemaFile(const std::string& name, const std::string& file);

  static std::optional<std::string> scriptKey_;
};

}  // namespace core
