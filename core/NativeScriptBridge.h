#pragma once
// The host's entry points into its native side for scripts: marked-buffer decoding (and, with the
// script host, the "pb" module and proto imports).
#include <optional>
#include <stdexcept>
#include <string>

namespace core {

// A marked script arrived but no script key is configured.
class MissingScriptKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NativeScriptBridge {
 public:
  // The 16-character script key (the "scriptKey" setting); none until start-up sets it.
  static void SetScriptKey(std::optional<std::string> key);
  // Marked bytes decrypted; anything else (plain bytes, a buffer that fails to decode) unchanged.
  static std::string Decode(std::string bytes);

 private:
  static std::optional<std::string> scriptKey_;
};

}  // namespace core
