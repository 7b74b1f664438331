#pragma once
// The general pasteboard's text.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Clipboard {
 public:
  static void CopyTextToClipboard(std::string_view text);
  static std::optional<std::string> GetTextFromClipboard();
};

}  // namespace platform

extern "C" {
// A null text leaves the pasteboard as it was.
void ClipboardCopyText(const char* text);
// The pasteboard text (free it), or null when there is none or it is empty.
char* ClipboardGetText();
}
