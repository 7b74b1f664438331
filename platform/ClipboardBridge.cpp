#include "platform/ClipboardBridge.h"

#include <cstdlib>
#include <memory>

#include "platform/NativeArgument.h"
#include "platform/ios/Clipboard.h"

namespace platform {

void ClipboardBridge::CopyText(const std::optional<std::string>& text) {
  ClipboardCopyText(NativeArgument(text, "ClipboardBridge.CopyText", "text").get());
}

std::optional<std::string> ClipboardBridge::GetText() {
  std::unique_ptr<char, decltype(&std::free)> native(ClipboardGetText(), &std::free);
  if (!native) return std::nullopt;
  return std::string(native.get());
}

}  // namespace platform
