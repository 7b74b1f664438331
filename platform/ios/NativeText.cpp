#include "platform/ios/NativeText.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/json/JsonWriter.h"

namespace platform {

std::optional<std::string_view> NativeArg(const char* text) {
  if (!text) return std::nullopt;
  return std::string_view(text);
}

char* CopyNativeText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return nullptr;
  char* out = static_cast<char*>(std::malloc(text->size() + 1));
  if (!out) throw std::bad_alloc();
  std::memcpy(out, text->data(), text->size());
  out[text->size()] = '\0';
  return out;
}

std::string PrettyJson(const core::JsonMap& document) {
  if (document.empty()) return "{\n\n}";
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : document) {
    if (!first) out += ",\n";
    first = false;
    core::JsonWriter w;
    w.SerializeString(key);
    out += "  " + w.Take() + " : ";
    core::JsonWriter v;
    v.SerializeValue(value);
    out += v.Take();
  }
  out += "\n}";
  return out;
}

}  // namespace platform
