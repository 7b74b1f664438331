// The escapes of both JSON readers, side by side: the same text, the lenient parser's result or
// error and the strict reader's (the strict reader is the settings file's; its messages name the
// line and column people look at).
#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonParser.h"
#include "core/json/JsonStrictReader.h"

namespace core {
namespace {

// What one reader makes of a text: the decoded string, or the error message.
struct EscapeCase {
  const char* name;
  std::string text;     // a JSON string with its quotes
  std::string lenient;  // the value, or "error: <message>"
  std::string strict;
};

std::string Lenient(const std::string& text) {
  try {
    JsonParser parser(text);
    return parser.ParseValue(parser.NextToken()).AsString();
  } catch (const JsonParseError& e) {
    return std::string("error: ") + e.what();
  }
}

std::string Strict(const std::string& text) {
  try {
    return JsonStrictReader::Read(text).AsString();
  } catch (const JsonSyntaxError& e) {
    return std::string("error: ") + e.what();
  }
}

const EscapeCase kCases[] = {
    {"one_letter_escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t", "\"\\/\b\f\n\r\t"},
    {"unknown_escape", R"("a\qb")", "ab", "error: JSON: unknown escape in a text at line 1, column 3"},
    {"basic_plane", R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
    {"surrogate_pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"lone_low", R"("\ude00x")", "\xEF\xBF\xBDx", "error: JSON: lone low surrogate in a \\u escape at line 1, column 2"},
    {"lone_high_then_text", R"("\ud83dx")", "\xEF\xBF\xBDx",
     "error: JSON: lone high surrogate in a \\u escape at line 1, column 2"},
    {"high_then_not_low", R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A",
     "error: JSON: lone high surrogate in a \\u escape at line 1, column 2"},
    {"high_then_bad_digit", R"("\ud83d\u00G1")",
     "error: JSON: bad hexadecimal digit in \\u escape at offset 11 (line 1, column 12)",
     "error: JSON: bad hexadecimal digit in a \\u escape at line 1, column 12"},
    {"high_then_short", R"("\ud83d\u00")", "error: JSON: bad hexadecimal digit in \\u escape at offset 11 (line 1, column 12)",
     "error: JSON: unexpected end of the text in a \\u escape at line 1, column 10"},
    {"bad_digit", R"("\u12G4")", "error: JSON: bad hexadecimal digit in \\u escape at offset 5 (line 1, column 6)",
     "error: JSON: bad hexadecimal digit in a \\u escape at line 1, column 6"},
    {"truncated_text", "\"\\u12", "error: JSON: unexpected end of input at offset 5 (line 1, column 6)",
     "error: JSON: unexpected end of the text in a \\u escape at line 1, column 4"},
    {"bad_digit_before_end", "\"\\u1G", "error: JSON: bad hexadecimal digit in \\u escape at offset 4 (line 1, column 5)",
     "error: JSON: unexpected end of the text in a \\u escape at line 1, column 4"},
};

class JsonEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscape, BothReadersReadTheEscapeAsBefore) {
  EXPECT_EQ(Lenient(GetParam().text), GetParam().lenient);
  EXPECT_EQ(Strict(GetParam().text), GetParam().strict);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonEscape, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace core
