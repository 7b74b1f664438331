#include "core/NativeScriptBridge.h"

#include <span>

#include "core/native/SignedBufferDecoder.h"

namespace core {

std::optional<std::string> NativeScriptBridge::scriptKey_;

void NativeScriptBridge::SetScriptKey(std::optional<std::string> key) { scriptKey_ = std::move(key); }

std::string NativeScriptBridge::Decode(std::string bytes) {
  std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (reelhost::SignedBufferDecoder::IsMarked(view) && !scriptKey_)
    throw MissingScriptKeyError("a marked script needs the setting \"scriptKey\", which is missing");
  reelhost::SignedBufferDecoder decoder(scriptKey_.value_or(""));
  auto out = decoder.DecodeOrKeep(view);
  return std::string(out.begin(), out.end());
}

}  // namespace core
