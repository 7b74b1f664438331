#pragma once
// A strict JSON reader (RFC 8259) for files people edit by hand, such as the settings file: where
// the codec's lenient reader would quietly read a typo as null or ignore what follows the value,
// this one refuses the text and names the line. It reads into the codec's value model.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json/JsonValue.h"

namespace core {

// The text is not strict JSON: trailing text, a missing comma or colon, a repeated key, a bad
// literal, number, string or escape, or the end of the text inside a value.
class JsonSyntaxError : public std::runtime_error {
 public:
  JsonSyntaxError(std::size_t line, std::size_t column, const std::string& message)
      : std::runtime_error(message), line_(line), column_(column) {}
  // 1-based position of the fault.
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }

 private:
  std::size_t line_;
  std::size_t column_;
};

class JsonStrictReader {
 public:
  // Deep enough for any hand-written file.
  static constexpr int kMaxDepth = 256;

  // Exactly one value, surrounded by nothing but white space. Throws JsonSyntaxError.
  static JsonValue Read(std::string_view text);
};

}  // namespace core
