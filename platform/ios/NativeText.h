#pragma once
// What the native plug-ins share at their exported edge: texts in and out as the glue expects
// them (UTF-8, results copied with malloc and freed by the caller, null for no value) and the
// pretty-printed JSON of the documents they send later.
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonValue.h"

namespace platform {

// A text argument of an exported function; none for a null pointer.
std::optional<std::string_view> NativeArg(const char* text);
// A malloc'ed, NUL-terminated copy for the caller to free; null for none or an empty text.
// Throws std::bad_alloc when memory runs out.
char* CopyNativeText(const std::optional<std::string>& text);

// A flat document written with line breaks and two-space indentation, keys in map order.
std::string PrettyJson(const core::JsonMap& document);

}  // namespace platform
