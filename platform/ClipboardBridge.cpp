#include "platform/ClipboardBridge.h"

#include <cstdlib>
#include <memory>

#include "platform/ios/Clipboard.h"

namespace platform {

void ClipboardBridge::CopyText(const std::optional<std::string>& text) {
  // The native side reads up to the first NUL; the string we hand it is ours for the call.
  ClipboardCopyText(text ? text->c_str() : nullptr);
}

std::optional<std::string> ClipboardBridge::GetText() {
  std::unique_ptr<char, decltype(&std::free)> native(ClipboardGetText(), &std::free);
  if (!native) return std::nullopt;
  return std::string(native.get());
}

}  // namespace platform
