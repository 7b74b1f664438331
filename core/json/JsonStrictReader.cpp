#include "core/json/JsonStrictReader.h"

#include <charconv>
#include <cstdint>

#include "core/json/JsonEscape.h"
#include "core/json/TextPosition.h"

namespace core {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue Document() {
    SkipSpace();
    JsonValue v = Value(0);
    SkipSpace();
    if (pos_ < text_.size()) Fail(pos_, "unexpected text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(std::size_t at, std::string_view what) const {
    const auto [line, column] = LineColumnAt(text_, at);
    throw JsonSyntaxError(line, column,
                          "JSON: " + std::string(what) + " at line " + std::to_string(line) +
                              ", column " + std::to_string(column));
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
      ++pos_;
  }

  void Expect(char c, std::string_view what) {
    SkipSpace();
    if (AtEnd()) Fail(pos_, "unexpected end of the text, expected " + std::string(what));
    if (Peek() != c) Fail(pos_, "expected " + std::string(what));
    ++pos_;
  }

  JsonValue Value(int depth) {
    if (AtEnd()) Fail(pos_, "unexpected end of the text, expected a value");
    switch (Peek()) {
      case '{': return Object(depth + 1);
      case '[': return List(depth + 1);
      case '"': return String();
      case 't': return Literal("true", true);
      case 'f': return Literal("false", false);
      case 'n': return Literal("null", nullptr);
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return Number();
        Fail(pos_, "expected a value");
    }
  }

  JsonValue Literal(std::string_view word, JsonValue value) {
    if (text_.substr(pos_, word.size()) != word) Fail(pos_, "unknown word");
    pos_ += word.size();
    return value;
  }

  void CheckDepth(int depth) const {
    if (depth > JsonStrictReader::kMaxDepth) Fail(pos_, "nesting too deep");
  }

  JsonValue Object(int depth) {
    CheckDepth(depth);
    ++pos_;  // '{'
    JsonMap map;
    SkipSpace();
    if (!AtEnd() && Peek() == '}') {
      ++pos_;
      return map;
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail(pos_, "unexpected end of the text, expected a key");
      if (Peek() != '"') Fail(pos_, "expected a key in quotes");
      const std::size_t keyAt = pos_;
      std::string key = String();
      if (map.Contains(key)) Fail(keyAt, "repeated key \"" + key + "\"");
      Expect(':', "':' after the key");
      SkipSpace();
      JsonValue value = Value(depth);
      map.Set(std::move(key), std::move(value));
      SkipSpace();
      if (AtEnd()) Fail(pos_, "unexpected end of the text, expected ',' or '}'");
      if (Peek() == '}') {
        ++pos_;
        return map;
      }
      if (Peek() != ',') Fail(pos_, "expected ',' or '}'");
      ++pos_;
    }
  }

  JsonValue List(int depth) {
    CheckDepth(depth);
    ++pos_;  // '['
    JsonList list;
    SkipSpace();
    if (!AtEnd() && Peek() == ']') {
      ++pos_;
      return list;
    }
    for (;;) {
      SkipSpace();
      list.push_back(Value(depth));
      SkipSpace();
      if (AtEnd()) Fail(pos_, "unexpected end of the text, expected ',' or ']'");
      if (Peek() == ']') {
        ++pos_;
        return list;
      }
      if (Peek() != ',') Fail(pos_, "expected ',' or ']'");
      ++pos_;
    }
  }

  // Four hexadecimal digits at `at`, or the error of a short or bad \u escape.
  void CheckHex4(std::size_t at) const {
    if (text_.size() - at < 4) Fail(at, "unexpected end of the text in a \\u escape");
    unsigned value = 0;
    std::size_t stop = 0;
    if (!json_escape::ReadHex4(text_, at, value, stop)) Fail(stop, "bad hexadecimal digit in a \\u escape");
  }

  std::string String() {
    const std::size_t open = pos_++;
    std::string out;
    for (;;) {
      if (AtEnd()) Fail(open, "text without its closing quote");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) Fail(pos_, "control character in a text");
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      const std::size_t escape = pos_++;
      if (AtEnd()) Fail(open, "text without its closing quote");
      const char letter = text_[pos_++];
      if (const int simple = json_escape::SimpleEscape(letter); simple >= 0) {
        out += static_cast<char>(simple);
        continue;
      }
      if (letter != 'u') Fail(escape, "unknown escape in a text");
      CheckHex4(pos_);
      const json_escape::UnicodeEscape u = json_escape::ReadUnicodeEscape(text_, pos_);
      if (u.kind == json_escape::UnicodeEscape::Kind::LoneLow) Fail(escape, "lone low surrogate in a \\u escape");
      if (u.kind == json_escape::UnicodeEscape::Kind::LoneHigh) {
        // A fault in the digits of the escape that follows is named first.
        if (text_.substr(u.next, 2) == "\\u") CheckHex4(u.next + 2);
        Fail(escape, "lone high surrogate in a \\u escape");
      }
      pos_ = u.next;
      AppendUtf8(out, u.codePoint);
    }
  }

  JsonValue Number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
      return pos_ - from;
    };
    if (Peek() == '-') ++pos_;
    if (AtEnd() || !(Peek() >= '0' && Peek() <= '9')) Fail(start, "bad number");
    if (Peek() == '0') {
      ++pos_;
      if (!AtEnd() && Peek() >= '0' && Peek() <= '9') Fail(start, "number with a leading zero");
    } else {
      digits();
    }
    bool integer = true;
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      integer = false;
      if (digits() == 0) Fail(start, "bad number");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      integer = false;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (digits() == 0) Fail(start, "bad number");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (integer) {
      std::int64_t n = 0;
      if (std::from_chars(first, last, n).ec != std::errc())
        Fail(start, "integer outside the 64-bit range");
      return n;
    }
    double d = 0;
    const auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Too small to hold reads as zero; too large is an error.
      bool large = false;
      for (const char* p = first; p < last; ++p)
        if (*p == 'e' || *p == 'E') large = p[1] != '-';
      if (large || std::string_view(first, static_cast<std::size_t>(last - first)).find_first_of("eE") ==
                       std::string_view::npos)
        Fail(start, "number outside the double range");
      d = *first == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc()) {
      Fail(start, "bad number");
    }
    return d;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

JsonValue JsonStrictReader::Read(std::string_view text) { return Reader(text).Document(); }

}  // namespace core
