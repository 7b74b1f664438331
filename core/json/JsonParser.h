#pragma once
// The JSON reader: a lenient recursive-descent parser over a text view. Malformed structure mostly
// reads as null where it is met; running out of input where a token is needed, a bad \u escape, a
// bad number and nesting deeper than kMaxDepth raise JsonParseError.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonValue.h"

namespace core {

enum class JsonToken {
  None = 0,
  ObjectStart = 1,
  ObjectEnd = 2,
  ArrayStart = 3,
  ArrayEnd = 4,
  Colon = 5,
  Comma = 6,
  String = 7,
  Number = 8,
  True = 9,
  False = 10,
  Null = 11,
};

class JsonParseError : public std::runtime_error {
 public:
  enum class Reason {
    UnexpectedEnd,     // the input ends where a character is needed
    BadEscape,         // a \u escape with a character that is not a hexadecimal digit
    BadNumber,         // a number word that is not a number (1.2.3, 1e, -)
    NumberOutOfRange,  // an integer outside 64 bits, or a double beyond the double range
    TooDeep,           // more than JsonParser::kMaxDepth nested lists and maps
  };
  JsonParseError(Reason reason, std::size_t offset, const std::string& message)
      : std::runtime_error(message), reason_(reason), offset_(offset) {}
  Reason reason() const noexcept { return reason_; }
  // Byte offset in the text where the fault was met.
  std::size_t offset() const noexcept { return offset_; }

 private:
  Reason reason_;
  std::size_t offset_;
};

class JsonParser {
 public:
  // Deep enough for any document of ours, shallow enough for every thread's stack.
  static constexpr int kMaxDepth = 512;

  explicit JsonParser(std::string_view text) noexcept : text_(text) {}

  // Skips white space and classifies the next character. '}', ']', ',' and the literal words are
  // consumed here; the other tokens are left for the value readers.
  JsonToken NextToken();
  // Reads the value the token starts; tokens that start no value read as null.
  JsonValue ParseValue(JsonToken token);

  std::size_t offset() const noexcept { return pos_; }

 private:
  JsonToken Token();
  JsonToken QuickToken();
  JsonValue ParseObject();
  JsonValue ParseArray();
  std::string ParseString();
  void ParseStringInto(std::string& out);
  void ReadUnicodeEscapeInto(std::string& out);
  void ParseValueInto(JsonValue& out, JsonToken token);
  JsonValue ParseNumber();
  std::string_view NextWord();
  bool IsWholeWord(std::string_view word);
  void SkipWhitespace();

  [[noreturn]] void FailTooDeep() const;
  [[noreturn]] void FailEnd() const;
  [[noreturn]] void Fail(JsonParseError::Reason reason, std::size_t at,
                         std::string_view what) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Elements and members of the containers being read, innermost last.
  std::vector<JsonValue> elements_;
  std::vector<JsonMap::Entry> members_;
};

}  // namespace core
