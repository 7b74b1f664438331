#pragma once
// The JSON writer: compact text (no white space) into one growing buffer. Every character outside
// printable ASCII is written as a \u escape, so the output is plain ASCII.
#include <string>
#include <string_view>

#include "core/json/JsonValue.h"

namespace core {

class JsonWriter {
 public:
  JsonWriter() { out_.reserve(256); }

  void SerializeValue(const JsonValue& value);
  // A quoted text with JSON's short escapes and \u escapes (lower-case hex, one per UTF-16 code
  // unit). Bytes that are not valid UTF-8 are written as U+FFFD.
  void SerializeString(std::string_view text);
  void SerializeMap(const JsonMap& map);
  void SerializeList(const JsonList& list);

  const std::string& text() const noexcept { return out_; }
  std::string Take() noexcept { return std::move(out_); }

 private:
  void SerializeInt(std::int64_t n);
  void SerializeDouble(double d);

  std::string out_;
};

}  // namespace core
