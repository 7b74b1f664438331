#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include "core/json/JsonCodec.h"

namespace core {
namespace {

using Reason = JsonParseError::Reason;

// Turns a reason into text so that a failed comparison prints a word instead of a raw enum value.
// The switch has no default, which lets a compiler that checks enum switches warn when a new
// reason is not handled here.
std::string_view ReasonName(Reason r) {
  switch (r) {
    case Reason::UnexpectedEnd: return "UnexpectedEnd";
    case Reason::BadEscape: return "BadEscape";
    case Reason::BadNumber: return "BadNumber";
    case Reason::NumberOutOfRange: return "NumberOutOfRange";
    case Reason::TooDeep: return "TooDeep";
  }
  return "?";
}

struct ReadCase {
  const char* name;
  // Owned, not a view, because the deep nesting rows build their text with Repeat and the
  // temporary would be gone before the test runs.
  std::string text;
  // The alternative held decides what the test checks: a JsonValue must be read, a Reason must be
  // raised. A row with nullptr holds a JsonValue, so it expects a successful read that gives null,
  // not an error.
  std::variant<JsonValue, Reason> expected;
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Builds the value expected for depth brackets: the innermost list is empty and is wrapped depth -
// 1 times, so a depth of 3 gives [[[]]]. A depth below 1 still gives one empty list.
JsonValue NestedLists(int depth) {
  JsonValue v = JsonList{};
  for (int i = 1; i < depth; ++i) v = JsonList{std::move(v)};
  return v;
}

// Null and error rows differ by where the text stops: "[1" ends right after a token and raises
// UnexpectedEnd, while "[1 " has one more space and reads as null. In [{"a" 1},2] the map breaks
// off at the missing colon and counts as null, and the list reads on from there: 1, then null for
// the stray brace, then 2. For numbers, a '.' or an exponent makes a double, so 1e5 is a double
// and -0 is the integer 0.
const ReadCase kReadCases[] = {
    // Maps: a repeated key keeps its first position and its last value.
    {"duplicate_key", R"({"a":1,"b":[true,null,2.5],"a":"x"})",
     JsonMap{{"a", "x"}, {"b", JsonList{true, nullptr, 2.5}}}},
    {"integer_is_int", R"({"n":1})", JsonMap{{"n", std::int64_t{1}}}},
    {"empty_map", "{}", JsonMap{}},
    {"map_commas_skipped", R"({,"a":1,,"b":2,})", JsonMap{{"a", 1}, {"b", 2}}},
    {"missing_colon", R"({"a" 1})", nullptr},
    {"missing_colon_before_end", R"({"a"})", nullptr},
    {"bare_number_key", R"({1:2})", Reason::UnexpectedEnd},
    {"unknown_word_value", R"({"a":nope})", JsonMap{{"a", nullptr}}},
    {"broken_member_in_list", R"([{"a" 1},2])", JsonList{nullptr, 1, nullptr, 2}},
    {"bare_word_key", R"({a":1})", nullptr},
    {"key_opened_by_brace", R"({{a":1})", JsonMap{{"a", 1}}},

    // Lists: commas are only skipped.
    {"empty_elements", "[1,,2,]", JsonList{1, 2}},
    {"only_commas", "[,,]", JsonList{}},
    {"stray_brace", "[1,}2]", JsonList{1, nullptr, 2}},
    {"colon_in_list", "[1:2]", JsonList{1, nullptr, 2}},
    {"colons_in_list", "[::]", JsonList{nullptr, nullptr}},
    {"unknown_word_in_list", "[tru,1]", nullptr},
    {"nested", R"([[],{},[1,[2]]])", JsonList{JsonList{}, JsonMap{}, JsonList{1, JsonList{2}}}},

    // Literals and stray tokens at the top.
    {"true", "true", true},
    {"false", " false ", false},
    {"null", "null", nullptr},
    {"literal_case", "True", nullptr},
    {"stray_close", "}", nullptr},
    {"stray_colon", ":", nullptr},
    {"trailing_text_ignored", "1 2", 1},
    {"trailing_junk_ignored", "{} junk", JsonMap{}},

    // Strings and escapes.
    {"short_escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
    {"unicode_then_unknown_escape", R"("\u0041\q")", "A"},
    {"unicode_lower_and_upper_hex", R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
    {"unicode_nul", R"("a\u0000b")", std::string("a\0b", 3)},
    {"surrogate_pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
    {"surrogate_pair_upper", R"("\uD834\uDD1E")", "\xF0\x9D\x84\x9E"},
    {"lone_high_surrogate", R"("\ud83d")", "\xEF\xBF\xBD"},
    {"lone_low_surrogate", R"("\ude00x")", "\xEF\xBF\xBDx"},
    {"high_then_plain", R"("\ud83d\u0041")",
     "\xEF\xBF\xBD"
     "A"},
    {"high_then_high_pair", R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"raw_utf8_kept", "\"\xC3\xA9\xE2\x82\xAC\"", "\xC3\xA9\xE2\x82\xAC"},
    {"unicode_truncated", R"("\u12)", Reason::UnexpectedEnd},
    {"unicode_bad_digit", R"("\u12G4")", Reason::BadEscape},
    {"unterminated_string", R"("abc)", "abc"},
    {"unterminated_after_backslash", R"("abc\)", "abc"},
    {"lone_quote", "\"", ""},
    {"unterminated_in_list", R"(["abc)", Reason::UnexpectedEnd},

    // Number forms.
    {"leading_zeros", "007", 7},
    {"negative", "-12", -12},
    {"minus_zero_is_int", "-0", 0},
    {"fraction", "2.5", 2.5},
    {"fraction_exponent", "3.5e2", 350.0},
    {"fraction_upper_exponent", "1.5E+3", 1500.0},
    {"one_point_zero_e5", "1.0e5", 100000.0},
    {"no_leading_digit", "-.5", -0.5},
    {"no_fraction_digit", "1.", 1.0},
    {"int64_max", "9223372036854775807", std::numeric_limits<std::int64_t>::max()},
    {"int64_min", "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    {"tiny_double_is_zero", "1.0e-400", 0.0},
    // An exponent without a '.' reads as a double too.
    {"exponent_without_point", "1e5", 100000.0},
    {"upper_exponent_with_sign", "1E+2", 100.0},
    {"zero_with_exponent", "0e1", 0.0},
    {"integer_with_exponent", "20e1", 200.0},
    {"big_integer_with_exponent", "123e65", 123e65},
    {"negative_exponent_without_point", "-5e-1", -0.5},
    {"integer_exponent_in_map", R"({"a":2e3})", JsonMap{{"a", 2000.0}}},
    {"integer_exponent_without_digits", "1e", Reason::BadNumber},
    {"integer_exponent_sign_only", "1e-", Reason::BadNumber},
    {"integer_exponent_twice", "1e5e5", Reason::BadNumber},
    {"integer_exponent_too_big", "1e400", Reason::NumberOutOfRange},
    {"two_points", "1.2.3", Reason::BadNumber},
    {"lone_minus", "-", Reason::BadNumber},
    {"double_minus", "--1", Reason::BadNumber},
    {"letters_after_digits", "12abc", Reason::BadNumber},
    {"exponent_without_digits", "1.0e", Reason::BadNumber},
    {"exponent_sign_only", "1.0e+", Reason::BadNumber},
    {"int_too_big", "9223372036854775808", Reason::NumberOutOfRange},
    {"int_too_small", "-9223372036854775809", Reason::NumberOutOfRange},
    {"double_too_big", "1.0e400", Reason::NumberOutOfRange},
    {"number_ends_at_brace", R"({"a":-1})", JsonMap{{"a", -1}}},

    // Truncated input: a token is needed where the text ends.
    {"empty_text", "", Reason::UnexpectedEnd},
    {"spaces_only", "   ", nullptr},
    {"open_list_then_number", "[1", Reason::UnexpectedEnd},
    {"open_list_then_number_space", "[1 ", nullptr},
    {"open_brace", "{", Reason::UnexpectedEnd},
    {"open_bracket", "[", Reason::UnexpectedEnd},
    {"key_only", R"({"a")", Reason::UnexpectedEnd},
    {"key_colon", R"({"a":)", Reason::UnexpectedEnd},
    {"value_no_close", R"({"a":1)", Reason::UnexpectedEnd},
    {"value_then_space", "{\"a\":1\n", nullptr},
    {"colon_after_value", R"({"a":1:2})", Reason::UnexpectedEnd},

    // Deep nesting is an error, never a stack overflow.
    {"depth_at_limit", Repeat("[", JsonParser::kMaxDepth) + Repeat("]", JsonParser::kMaxDepth),
     NestedLists(JsonParser::kMaxDepth)},
    {"depth_over_limit", Repeat("[", JsonParser::kMaxDepth + 1), Reason::TooDeep},
    {"very_deep_lists", Repeat("[", 200000), Reason::TooDeep},
    {"very_deep_maps", Repeat(R"({"a":)", 100000), Reason::TooDeep},
};

// GoogleTest finds this overload through the namespace of ReadCase and prints the row's name in
// failure messages. Without it the failure would show the object's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class JsonReadTest : public testing::TestWithParam<ReadCase> {};

// Runs once for each table row. An exception other than JsonParseError is not caught here, so it
// fails the row too.
TEST_P(JsonReadTest, ReadsValueOrRaises) {
  const ReadCase& c = GetParam();
  if (const auto* value = std::get_if<JsonValue>(&c.expected)) {
    // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
    // and the checks below still need the value.
    JsonValue got;
    ASSERT_NO_THROW(got = JsonCodec::Deserialize(c.text));
    EXPECT_EQ(got, *value);
    // The kind is compared on its own so that the row fails on an integer in place of a double,
    // however equality treats mixed numbers. For "1." the result must be a double, for "007" an
    // integer.
    EXPECT_EQ(got.kind(), value->kind());
  } else {
    Reason want = std::get<Reason>(c.expected);
    try {
      JsonValue got = JsonCodec::Deserialize(c.text);
      ADD_FAILURE() << "expected " << ReasonName(want) << ", read " << got;
    } catch (const JsonParseError& e) {
      EXPECT_EQ(ReasonName(e.reason()), ReasonName(want)) << e.what();
      // The offset may equal the size, since an error at the end of the text points just past the
      // last byte: "[1" fails at offset 2.
      EXPECT_LE(e.offset(), c.text.size());
      EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(e.offset())),
                std::string::npos);
    }
  }
}

// Row names become part of the test name, as in Table/JsonReadTest.ReadsValueOrRaises/empty_map.
// GoogleTest accepts only letters, digits and underscores there, and two rows must not share a
// name.
INSTANTIATE_TEST_SUITE_P(Table, JsonReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonRead, ErrorsNameTheirPosition) {
  struct Case {
    std::string_view text;
    std::size_t offset;
    std::string_view where;
  } cases[] = {
      {"[1", 2, "(line 1, column 3)"},
      {"\"\\u12G4\"", 5, "(line 1, column 6)"},
      {"[\n  1x5]", 4, "(line 2, column 3)"},
  };
  for (const auto& c : cases) {
    try {
      JsonCodec::Deserialize(c.text);
      ADD_FAILURE() << c.text;
    } catch (const JsonParseError& e) {
      EXPECT_EQ(e.offset(), c.offset) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

// Only an absent text gives null without an error. An empty text is still parsed and fails as it
// does in Deserialize.
TEST(JsonRead, DeserializeOrNull) {
  EXPECT_TRUE(JsonCodec::DeserializeOrNull(std::nullopt).IsNull());
  EXPECT_EQ(JsonCodec::DeserializeOrNull("[1]"), (JsonList{1}));
  EXPECT_THROW(JsonCodec::DeserializeOrNull(""), JsonParseError);
}

TEST(JsonRead, DecimalsReadAsTheCorrectlyRoundedDouble) {
  // Every digit count up to past the short form's 15, with and without sign, ending at a break
  // or at the end of the input: the same bits as from_chars gives.
  std::mt19937_64 rng(16);
  for (int i = 0; i < 20000; ++i) {
    // One to nine digits before the point and one to ten after it give 2 to 19 digits in total, on
    // both sides of the 15 digit limit. Leading zeros can occur, and the reader must take them.
    const int intDigits = 1 + static_cast<int>(rng() % 9);
    const int fractionDigits = 1 + static_cast<int>(rng() % 10);
    std::string text = (rng() % 2) ? "-" : "";
    for (int d = 0; d < intDigits + fractionDigits; ++d) {
      // The point goes in just before the first fraction digit: with two integer digits and one
      // fraction digit, d == 2 yields a text such as 12.3.
      if (d == intDigits) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    double expected = 0;
    // The error code is not looked at because the text built above has a form from_chars accepts:
    // an optional minus, digits, a point and digits.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const JsonValue alone = JsonCodec::Deserialize(text);
    // The same number now ends at a bracket instead of at the end of the input, so both ways of
    // finding its end are compared.
    const JsonValue inList = JsonCodec::Deserialize("[" + text + "]");
    ASSERT_TRUE(alone.IsDouble()) << text;
    const double got = alone.AsDouble();
    // Comparing bytes also tells -0.0 from 0.0, which == treats as equal. A generated text such as
    // -0.00 needs this.
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text;
    EXPECT_EQ(std::signbit(alone.AsDouble()), std::signbit(expected)) << text;
    EXPECT_EQ(inList.AsList().at(0).AsDouble(), expected) << text;
  }
  // The fraction makes this a double, which can hold the sign of zero. Plain -0 reads as an
  // integer and loses it.
  EXPECT_TRUE(std::signbit(JsonCodec::Deserialize("-0.0").AsDouble()));
}

TEST(JsonRead, LiteralsAreWholeWords) {
  EXPECT_EQ(JsonCodec::Deserialize("[true,false,null]"), (JsonList{true, false, nullptr}));
  EXPECT_EQ(JsonCodec::Deserialize("true"), JsonValue(true));
  EXPECT_EQ(JsonCodec::Deserialize("false "), JsonValue(false));
  // A longer word is no literal (and a list that meets one reads as null), a cut one neither.
  EXPECT_TRUE(JsonCodec::Deserialize("[true,truex]").IsNull());
  EXPECT_TRUE(JsonCodec::Deserialize("falsey").IsNull());
  EXPECT_TRUE(JsonCodec::Deserialize("[nul]").IsNull());
  // A word cut off by the end of the text is read as an unknown word and gives null; it does not
  // raise UnexpectedEnd.
  EXPECT_TRUE(JsonCodec::Deserialize("tru").IsNull());
}

TEST(JsonRead, EveryPrefixOfADocumentEnds) {
  // Each cut of a document reads to a value or an error; none loops or crashes.
  const std::string doc =
      R"({"a":[1,-2.5e3,"x\u00e9\ud83d\ude00",{"b":null}],"c":true,"d":[1:2],"e":{}} )";
  // The bound is inclusive, so the run starts with the empty text and ends with the whole
  // document. In between, cuts fall inside numbers, words, escapes and the surrogate pair.
  for (std::size_t n = 0; n <= doc.size(); ++n) {
    try {
      JsonCodec::Deserialize(std::string_view(doc).substr(0, n));
    } catch (const JsonParseError&) {
    }
  }
}

// ---- Writer ----------------------------------------------------------------------------------

enum class Symbol { Spin, Stop };
// Supplies the name that the enum_by_name row expects in the output: a JsonValue made from
// Symbol::Stop is written as the string "Stop".
std::string_view to_string(Symbol s) { return s == Symbol::Spin ? "Spin" : "Stop"; }

// The value is built from a plain C++ value in the table, so a row tests the conversion to
// JsonValue as well as the writer. The text can be a view because the rows use literals.
struct WriteCase {
  const char* name;
  JsonValue value;
  std::string_view text;
};

const double kInf = std::numeric_limits<double>::infinity();

const WriteCase kWriteCases[] = {
    {"accented_and_quote", JsonMap{{"v", "\xC3\xA9\""}}, R"({"v":"\u00e9\""})"},
    {"true", true, "true"},
    {"false", false, "false"},
    {"null", nullptr, "null"},
    {"byte", std::int8_t{7}, "7"},
    {"unsigned_byte", std::uint8_t{200}, "200"},
    {"uint32_max", std::numeric_limits<std::uint32_t>::max(), "4294967295"},
    {"int64_min", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    {"enum_by_name", Symbol::Stop, R"("Stop")"},
    {"char", 'x', R"("x")"},
    {"short_escapes", "\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
    {"slash_not_escaped", "a/b", R"("a/b")"},
    {"control_and_del", std::string("\x01\x1f\x7f\0", 4), R"("\u0001\u001f\u007f\u0000")"},
    {"above_bmp_as_pair", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
    {"euro", "\xE2\x82\xAC", R"("\u20ac")"},
    {"invalid_byte",
     "a\xFF"
     "b",
     R"("a\ufffdb")"},
    {"truncated_sequence", "\xC3", R"("\ufffd")"},
    {"overlong", "\xC0\xAF", R"("\ufffd\ufffd")"},
    {"overlong_three_bytes", "\xE0\x80\x80", R"("\ufffd\ufffd\ufffd")"},
    {"shortest_three_bytes", "\xE0\xA0\x80", R"("\u0800")"},
    {"encoded_surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
    {"truncated_then_ascii",
     "\xE2\x82"
     "A",
     R"("\ufffdA")"},
    {"double_fraction", 2.5, "2.5"},
    {"double_tenth", 0.1, "0.1"},
    {"double_whole", 1.0, "1"},
    {"double_whole_large", 100000.0, "100000"},
    {"double_negative_whole", -42.0, "-42"},
    {"double_negative_zero", -0.0, "-0.0"},
    {"double_1e15", 1e15, "1.0e+15"},
    {"double_1e20", 1e20, "1.0e+20"},
    {"double_big", 1.5e300, "1.5e+300"},
    {"double_small", 0.00001, "1.0e-05"},
    {"double_small_fraction", 1.5e-7, "1.5e-07"},
    {"float_shortest", 0.1f, "0.1"},
    {"nan_is_null", std::nan(""), "null"},
    {"inf_is_null", kInf, "null"},
    {"minus_inf_is_null", -kInf, "null"},
    {"nested", JsonList{1, JsonList{}, JsonMap{}, JsonMap{{"a", JsonList{nullptr}}}},
     R"([1,[],{},{"a":[null]}])"},
    {"map_in_insertion_order", JsonMap{{"z", 1}, {"a", 2}, {"m", 3}}, R"({"z":1,"a":2,"m":3})"},
    {"escaped_key", JsonMap{{"k\"\n", 1}}, R"({"k\"\n":1})"},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class JsonWriteTest : public testing::TestWithParam<WriteCase> {};

// Compares the exact text, so spacing, the case of hex digits and the exponent format are all part
// of what is fixed here.
TEST_P(JsonWriteTest, WritesText) {
  EXPECT_EQ(JsonCodec::Serialize(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonWriteTest, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWrite, UnsignedAboveSignedRangeIsAnError) {
  // The throw comes from building the value, before anything is written. Integers are held as
  // signed 64-bit, so 2^63 is the first unsigned value that no longer fits, and 2^62 in the next
  // check still does.
  EXPECT_THROW(JsonValue(std::numeric_limits<std::uint64_t>::max()), JsonRangeError);
  EXPECT_EQ(JsonValue(std::uint64_t{1} << 62).AsInt(), std::int64_t{1} << 62);
}

TEST(JsonWrite, ToJsonWritesAMap) {
  JsonMap m{{"id", 3}, {"ok", true}, {"name", "r\xC3\xA9"}};
  EXPECT_EQ(JsonCodec::ToJson(m), R"({"id":3,"ok":true,"name":"r\u00e9"})");
}

// ---- Round trips -------------------------------------------------------------------------------

TEST(JsonRoundTrip, MapOfIntegers) {
  JsonMap m;
  // The lowest value is the hard one: its magnitude has no positive int64 counterpart, so reading
  // the digits as a signed number and negating afterwards would overflow.
  std::int64_t values[] = {0,
                           1,
                           -1,
                           42,
                           std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::min(),
                           1'000'000'000'000};
  // The value is part of the key, sign included, so k1 and k-1 stay separate entries.
  for (std::int64_t v : values) m.Set("k" + std::to_string(v), v);
  JsonValue back = JsonCodec::Deserialize(JsonCodec::ToJson(m));
  EXPECT_EQ(back, JsonValue(m));
}

TEST(JsonRoundTrip, DoublesKeepTheirValue) {
  // Whole doubles below 1e15 come back as integers of the same value; the rest as doubles.
  EXPECT_EQ(JsonCodec::Deserialize(JsonCodec::Serialize(2.5)), JsonValue(2.5));
  // 3.0 is written as 3, which has neither point nor exponent, so it comes back as the integer 3.
  EXPECT_EQ(JsonCodec::Deserialize(JsonCodec::Serialize(3.0)), JsonValue(3));
  EXPECT_EQ(JsonCodec::Deserialize(JsonCodec::Serialize(1e20)), JsonValue(1e20));
  // Negative zero is written as -0.0 and not as -0, because -0 would come back as the integer 0
  // without its sign.
  JsonValue negZero = JsonCodec::Deserialize(JsonCodec::Serialize(-0.0));
  ASSERT_TRUE(negZero.IsDouble());
  EXPECT_TRUE(std::signbit(negZero.AsDouble()));

  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random values, spread the doubles over the whole exponent range, from tiny
    // to huge.
    std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Infinities and NaN are written as null and cannot come back. They are the patterns with all
    // exponent bits set, about 1 in 2048, so roughly ten of the 20000 are skipped.
    if (!std::isfinite(d)) continue;
    std::string text = JsonCodec::Serialize(d);
    JsonValue back = JsonCodec::Deserialize(text);
    // IsNumber and not IsDouble, since a whole double below 1e15 returns as an integer. AsDouble
    // reads both kinds.
    ASSERT_TRUE(back.IsNumber()) << text;
    // Exact equality is intended: the writer must give enough digits to identify the double, and
    // the reader must round to that same one.
    ASSERT_EQ(back.AsDouble(), d) << text;
  }
}

TEST(JsonRoundTrip, TextsOfEveryPlane) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<unsigned> pick(0, 0x10FFFF);
  for (int n = 0; n < 200; ++n) {
    std::string s;
    for (int i = 0; i < 20; ++i) {
      unsigned cp = pick(rng);
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      if (cp < 0x80) {
        s += static_cast<char>(cp);
      } else if (cp < 0x800) {
        // Two bytes, with five bits in the first and six in the second: U+00E9 gives C3 A9.
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        // Three bytes: U+20AC gives E0 | 2 = E2, then 80 | 02 = 82, then 80 | 2C = AC, the same
        // bytes as in the euro row.
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        // Four bytes: U+1F600 has no bits above the low 18, so the first byte stays F0, and the
        // six-bit groups 1F, 18 and 00 give 9F 98 80.
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    std::string text = JsonCodec::Serialize(s);
    // DEL, 127, is left out on purpose: the writer escapes it like the control characters below
    // 32.
    for (char c : text) ASSERT_TRUE(c >= 32 && c <= 126) << text;
    ASSERT_EQ(JsonCodec::Deserialize(text), JsonValue(s)) << text;
  }
}

TEST(JsonRoundTrip, DocumentWritesBackTheSame) {
  const std::string text =
      R"({"version":"1.4.2","size":123456,"ratio":0.75,"files":[{"name":"a.bundle","md5":"0f"},)"
      R"({"name":"b\u00e9","md5":null}],"flags":{"force":false,"list":[]}})";
  // This holds only because the text is already in the writer's own form: no spaces, lower-case
  // hex, no whole number with a fraction. A 1.0 in it would be written back as 1.
  EXPECT_EQ(JsonCodec::Serialize(JsonCodec::Deserialize(text)), text);
}

// ---- Value and map ------------------------------------------------------------------------------

TEST(JsonMapTest, KeepsInsertionOrderAndReplacesInPlace) {
  JsonMap m;
  m.Set("b", 1);
  m.Set("a", 2);
  // Setting an existing key changes its value but not its place, so b stays ahead of a. The [] on
  // the next line adds the missing key at the end.
  m.Set("b", 3);
  m["c"] = "x";
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(m.At("b"), JsonValue(3));
  EXPECT_TRUE(m.Erase("b"));
  // Erase reports whether the key was there, so the second call returns false and does not throw.
  // Afterwards Find gives null for the key, while At throws.
  EXPECT_FALSE(m.Erase("b"));
  EXPECT_EQ(m.Find("b"), nullptr);
  EXPECT_THROW(m.At("b"), JsonKeyError);
  EXPECT_EQ(m.begin()->first, "a");
}

TEST(JsonMapTest, LargeMapsFindEveryKey) {
  JsonMap m;
  for (int i = 0; i < 2000; ++i) m.Set("key" + std::to_string(i), i);
  // Removes the even keys, starting with the first entry, so the places of the remaining ones
  // shift. The lookups below must still reach the right value for the odd keys and find nothing
  // for the removed ones.
  for (int i = 0; i < 2000; i += 2) ASSERT_TRUE(m.Erase("key" + std::to_string(i)));
  // Copied after the erasures, so the copy has to answer lookups correctly for a map that already
  // has entries removed.
  JsonMap copy = m;
  for (const JsonMap* map : {&m, &copy}) {
    ASSERT_EQ(map->size(), 1000u);
    for (int i = 0; i < 2000; ++i) {
      const JsonValue* v = map->Find("key" + std::to_string(i));
      if (i % 2) {
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->AsInt(), i);
      } else {
        EXPECT_EQ(v, nullptr) << i;
      }
    }
  }
  // key0 is gone, so key1 is the first entry, and replacing its value must leave it there.
  m.Set("key1", "again");
  EXPECT_EQ(m.begin()->second, JsonValue("again"));
}

TEST(JsonValueTest, KindsAndTypeErrors) {
  JsonValue v =
      JsonCodec::Deserialize(R"({"n":5,"d":1.5,"s":"x","l":[],"m":{},"b":true,"z":null})");
  EXPECT_EQ(v.Find("n")->AsInt(), 5);
  // An integer can be read as a double, but not the other way round: AsInt on 1.5 throws further
  // down.
  EXPECT_EQ(v.Find("n")->AsDouble(), 5.0);
  EXPECT_EQ(v.Find("d")->AsDouble(), 1.5);
  EXPECT_EQ(v.Find("s")->AsString(), "x");
  EXPECT_TRUE(v.Find("l")->IsList());
  EXPECT_TRUE(v.Find("m")->IsMap());
  EXPECT_TRUE(v.Find("b")->AsBool());
  EXPECT_TRUE(v.Find("z")->IsNull());
  // A missing key gives a null pointer, while z above gives a pointer to a value that is JSON
  // null. Find on a value that is no map, as with n below, also gives a null pointer instead of
  // throwing.
  EXPECT_EQ(v.Find("missing"), nullptr);
  EXPECT_EQ(v.Find("n")->Find("x"), nullptr);
  try {
    v.Find("s")->AsInt();
    FAIL();
  } catch (const JsonTypeError& e) {
    EXPECT_STREQ(e.what(), "JSON value is a string, not an integer");
  }
  EXPECT_THROW(v.Find("d")->AsInt(), JsonTypeError);
  EXPECT_THROW(v.AsList(), JsonTypeError);
}

}  // namespace
}  // namespace core
