#include "core/json/JsonCodec.h"

namespace core {

JsonValue JsonCodec::Deserialize(std::string_view text) {
  JsonParser parser(text);
  return parser.ParseValue(parser.NextToken());
}

JsonValue JsonCodec::DeserializeOrNull(std::optional<std::string_view> text) {
  if (!text) return {};
  return Deserialize(*text);
}

std::string JsonCodec::Serialize(const JsonValue& value) {
  JsonWriter writer;
  writer.SerializeValue(value);
  return writer.Take();
}

std::string JsonCodec::ToJson(const JsonMap& map) {
  JsonWriter writer;
  writer.SerializeMap(map);
  return writer.Take();
}

}  // namespace core
