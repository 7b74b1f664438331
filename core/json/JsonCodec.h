#pragma once
// The host's JSON reader and writer for its own files and messages. Stateless; safe from any
// thread.
//
//   JsonValue v = JsonCodec::Deserialize(R"({"version":"1.2.0","files":[1,2]})");
//   std::string s = v.AsMap().At("version").AsString();
//   std::string text = JsonCodec::Serialize(JsonMap{{"id", 3}, {"ok", true}});
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonParser.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

namespace core {

class JsonCodec {
 public:
  // Reads one value from the start of the text; text after it is ignored. Throws JsonParseError.
  static JsonValue Deserialize(std::string_view text);
  // Null for no text, otherwise Deserialize.
  static JsonValue DeserializeOrNull(std::optional<std::string_view> text);
  static std::string Serialize(const JsonValue& value);
  static std::string ToJson(const JsonMap& map);
};

}  // namespace core
