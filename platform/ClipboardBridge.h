#pragma once
// The pasteboard for scripts: two static calls over the exported clipboard functions.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ClipboardBridge {
 public:
  // A copy of the text goes to ClipboardCopyText; none copies nothing.
  static void CopyText(const std::optional<std::string>& text);
  // The pasteboard text, none when there is none or it is empty.
  static std::optional<std::string> GetText();
};

}  // namespace platform
