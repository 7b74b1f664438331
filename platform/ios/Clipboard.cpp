#include "platform/ios/Clipboard.h"

#include "platform/ios/NativeText.h"
#include "sim/ios/Pasteboard.h"

namespace platform {

void Clipboard::CopyTextToClipboard(std::string_view text) { sim::Pasteboard::General().SetString(std::string(text)); }

std::optional<std::string> Clipboard::GetTextFromClipboard() { return sim::Pasteboard::General().String(); }

}  // namespace platform

extern "C" void ClipboardCopyText(const char* text) {
  if (auto t = platform::NativeArg(text)) platform::Clipboard::CopyTextToClipboard(*t);
}

extern "C" char* ClipboardGetText() { return platform::CopyNativeText(platform::Clipboard::GetTextFromClipboard()); }
