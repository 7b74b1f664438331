#include "core/json/JsonParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/json/JsonEscape.h"
#include "core/json/TextPosition.h"

namespace core {

namespace {

// Character classes: white space between tokens (JSON's four), and the characters that end a word
// (white space and the structural characters).
constexpr std::uint8_t kSpace = 1;
constexpr std::uint8_t kBreak = 2;

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> c{};
  for (unsigned char ch : std::string_view(" \t\n\r")) c[ch] = kSpace | kBreak;
  for (unsigned char ch : std::string_view("{}[],:\"")) c[ch] = kBreak;
  return c;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool IsSpace(char c) { return kClasses[static_cast<unsigned char>(c)] & kSpace; }
inline bool IsBreak(char c) { return kClasses[static_cast<unsigned char>(c)] & kBreak; }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr unsigned kReplacement = 0xFFFD;

// -?digits, the only integer form (the token reader guarantees the word starts with '-' or a
// digit).
bool IsIntegerWord(std::string_view w) {
  std::size_t i = (w[0] == '-') ? 1 : 0;
  if (i == w.size()) return false;
  for (; i < w.size(); ++i)
    if (!IsDigit(w[i])) return false;
  return true;
}

// -?digits*(.digits*)?([eE][+-]?digits+)? with at least one mantissa digit. Sets `order` to the
// decimal order of magnitude (roughly log10), which tells overflow from underflow.
bool IsDoubleWord(std::string_view w, long long& order) {
  std::size_t i = (w[0] == '-') ? 1 : 0;
  std::size_t digits = 0;
  long long intDigits = 0, fractionZeros = 0;
  bool nonzero = false, point = false;
  for (; i < w.size(); ++i) {
    char c = w[i];
    if (IsDigit(c)) {
      ++digits;
      if (!point) {
        if (nonzero || c != '0') ++intDigits;
      } else if (!nonzero && intDigits == 0 && c == '0') {
        ++fractionZeros;
      }
      if (c != '0') nonzero = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  long long exponent = 0;
  if (i < w.size()) {
    if (w[i] != 'e' && w[i] != 'E') return false;
    ++i;
    bool negative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
    if (i == w.size()) return false;
    for (; i < w.size(); ++i) {
      if (!IsDigit(w[i])) return false;
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (w[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  order = (intDigits > 0 ? intDigits : -fractionZeros) + exponent;
  return true;
}

// Keeps the depth count right when a nested reader returns or throws.
struct DepthGuard {
  int& depth;
  ~DepthGuard() { --depth; }
};

// Drops what a container left on a scratch stack, however it ends.
template <class T>
struct StackTrim {
  std::vector<T>& stack;
  std::size_t base;
  ~StackTrim() { stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end()); }
};

}  // namespace

void JsonParser::Fail(JsonParseError::Reason reason, std::size_t at, std::string_view what) const {
  const auto [line, column] = LineColumnAt(text_, at);
  throw JsonParseError(reason, at,
                       "JSON: " + std::string(what) + " at offset " + std::to_string(at) +
                           " (line " + std::to_string(line) + ", column " + std::to_string(column) +
                           ")");
}

void JsonParser::FailTooDeep() const {
  Fail(JsonParseError::Reason::TooDeep, pos_,
       "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
}

void JsonParser::FailEnd() const { Fail(JsonParseError::Reason::UnexpectedEnd, pos_, "unexpected end of input"); }

inline void JsonParser::SkipWhitespace() {
  // At least one character must be there; white space running to the end is fine.
  const std::size_t size = text_.size();
  if (pos_ >= size) FailEnd();
  const char* p = text_.data();
  while (pos_ < size && IsSpace(p[pos_])) ++pos_;
}

std::string_view JsonParser::NextWord() {
  std::size_t start = pos_;
  while (pos_ < text_.size() && !IsBreak(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

// Consumes `word` when the text at pos_ is that word followed by a break or the end: the usual
// literal, read without scanning the word first. Anything else is left for the general path.
inline bool JsonParser::IsWholeWord(std::string_view word) {
  const std::size_t left = text_.size() - pos_;
  if (left < word.size() || std::memcmp(text_.data() + pos_, word.data(), word.size()) != 0) return false;
  if (left > word.size() && !IsBreak(text_[pos_ + word.size()])) return false;
  pos_ += word.size();
  return true;
}

JsonToken JsonParser::NextToken() { return Token(); }

// NextToken for the readers inside this file, where it inlines into their loops.
inline JsonToken JsonParser::Token() {
  SkipWhitespace();
  if (pos_ >= text_.size()) return JsonToken::None;
  switch (text_[pos_]) {
    case '{': return JsonToken::ObjectStart;
    case '}': ++pos_; return JsonToken::ObjectEnd;
    case '[': return JsonToken::ArrayStart;
    case ']': ++pos_; return JsonToken::ArrayEnd;
    case ':': return JsonToken::Colon;
    case ',': ++pos_; return JsonToken::Comma;
    case '"': return JsonToken::String;
    case '-': return JsonToken::Number;
    case 't':
      if (IsWholeWord("true")) return JsonToken::True;
      break;
    case 'f':
      if (IsWholeWord("false")) return JsonToken::False;
      break;
    case 'n':
      if (IsWholeWord("null")) return JsonToken::Null;
      break;
    default:
      if (IsDigit(text_[pos_])) return JsonToken::Number;
      break;
  }
  std::string_view word = NextWord();
  if (word == "false") return JsonToken::False;
  if (word == "true") return JsonToken::True;
  if (word == "null") return JsonToken::Null;
  return JsonToken::None;
}

// Token() for the next character when it starts a text or a number (compact text between
// tokens), without the call; anything else goes to Token().
inline JsonToken JsonParser::QuickToken() {
  if (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '"') return JsonToken::String;
    if (c == '-' || IsDigit(c)) return JsonToken::Number;
  }
  return Token();
}

void JsonParser::ParseValueInto(JsonValue& out, JsonToken token) {
  if (token == JsonToken::String) {
    out = std::string();
    ParseStringInto(out.AsString());
  } else {
    out = ParseValue(token);
  }
}

JsonValue JsonParser::ParseValue(JsonToken token) {
  switch (token) {
    case JsonToken::ObjectStart: return ParseObject();
    case JsonToken::ArrayStart: return ParseArray();
    case JsonToken::String: return ParseString();
    case JsonToken::Number: return ParseNumber();
    case JsonToken::True: return true;
    case JsonToken::False: return false;
    default: return {};
  }
}

JsonValue JsonParser::ParseObject() {
  if (depth_ >= kMaxDepth) FailTooDeep();
  ++depth_;
  DepthGuard guard{depth_};
  ++pos_;  // '{'
  // Members gather on a stack shared by all levels, so each map is allocated once, at its size.
  const std::size_t base = members_.size();
  StackTrim<JsonMap::Entry> trim{members_, base};
  for (;;) {
    // A comma or a key's quote right here (compact text) is the token Token() would give.
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    const JsonToken token = QuickToken();
    switch (token) {
      case JsonToken::Comma: continue;  // commas are skipped, never required
      case JsonToken::None: return {};
      case JsonToken::ObjectEnd:
        return JsonMap::FromEntries(members_.data() + base, members_.data() + members_.size());
      default: {
        // Whatever starts the key is taken as its opening quote. The member is read in place on
        // the stack (nested containers push after it and take theirs off before they return).
        const std::size_t slot = members_.size();
        members_.emplace_back();
        ParseStringInto(members_[slot].first);
        if (pos_ >= text_.size() || text_[pos_] != ':') {
          if (Token() != JsonToken::Colon) return {};
        }
        ++pos_;  // ':'
        const JsonToken next = QuickToken();
        if (next == JsonToken::String) {
          ParseValueInto(members_[slot].second, next);
        } else {
          JsonValue value = ParseValue(next);
          members_[slot].second = std::move(value);
        }
      }
    }
  }
}

JsonValue JsonParser::ParseArray() {
  if (depth_ >= kMaxDepth) FailTooDeep();
  ++depth_;
  DepthGuard guard{depth_};
  ++pos_;  // '['
  const std::size_t base = elements_.size();
  StackTrim<JsonValue> trim{elements_, base};
  for (;;) {
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    JsonToken token = QuickToken();
    switch (token) {
      case JsonToken::Comma: continue;
      case JsonToken::None: return {};
      case JsonToken::ArrayEnd:
        // Nothing below this list on the stack (the outermost list being read): the stack itself
        // becomes the list, without moving each element again.
        if (base == 0) return JsonList(std::move(elements_));
        return JsonList(
            std::make_move_iterator(elements_.begin() + static_cast<std::ptrdiff_t>(base)),
            std::make_move_iterator(elements_.end()));
      case JsonToken::Colon:
        // No value reader consumes a ':', so take it here: it reads as a null element.
        ++pos_;
        elements_.emplace_back();
        break;
      case JsonToken::String: {
        const std::size_t slot = elements_.size();
        elements_.emplace_back();
        ParseValueInto(elements_[slot], token);
        break;
      }
      default: elements_.push_back(ParseValue(token)); break;
    }
  }
}

// Out of the string loop, which stays small for the usual texts without \u escapes.
[[gnu::noinline]] void JsonParser::ReadUnicodeEscapeInto(std::string& out) {
  const json_escape::UnicodeEscape u = json_escape::ReadUnicodeEscape(text_, pos_);
  if (u.kind == json_escape::UnicodeEscape::Kind::BadHex) {
    if (u.next >= text_.size()) Fail(JsonParseError::Reason::UnexpectedEnd, u.next, "unexpected end of input");
    Fail(JsonParseError::Reason::BadEscape, u.next, "bad hexadecimal digit in \\u escape");
  }
  pos_ = u.next;
  // A lone surrogate has no UTF-8 form.
  AppendUtf8(out, u.kind == json_escape::UnicodeEscape::Kind::Scalar ? u.codePoint : kReplacement);
}

std::string JsonParser::ParseString() {
  std::string out;
  ParseStringInto(out);
  return out;
}

// Reads straight into the text's final place (a map key or a value): one copy from the input.
void JsonParser::ParseStringInto(std::string& out) {
  // The opening quote, or whatever character stands in for it.
  if (pos_ >= text_.size()) FailEnd();
  ++pos_;
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  {
    // Most texts are short and plain: a byte loop beats the set-up of the scans below.
    const char* p = begin + pos_;
    const char* limit = p + std::min<std::size_t>(32, static_cast<std::size_t>(end - p));
    const char* q = p;
    while (q < limit && *q != '"' && *q != '\\') ++q;
    if (q < limit && *q == '"') {
      pos_ = static_cast<std::size_t>(q - begin) + 1;
      out.clear();
      out.append(p, static_cast<std::size_t>(q - p));  // lighter than assign's general replace
      return;
    }
  }
  out.clear();
  const char* quote = nullptr;  // the next '"' at or after pos_ (end when none)
  while (pos_ < text_.size()) {
    const char* p = begin + pos_;
    // Short runs between escapes (the usual case) by a byte loop; long ones by the scans.
    const char* stop = p;
    const char* shortLimit = p + std::min<std::size_t>(16, static_cast<std::size_t>(end - p));
    while (stop < shortLimit && *stop != '"' && *stop != '\\') ++stop;
    if (stop == shortLimit && stop != end) {
      if (!quote || quote < p) {
        quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (!quote) quote = end;
      }
      stop = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(quote - p)));
      if (!stop) stop = quote;
    }
    out.append(p, stop);
    pos_ = static_cast<std::size_t>(stop - begin);
    if (stop == end) break;  // unterminated: the text runs to the end of the input
    ++pos_;
    if (*stop == '"') break;
    if (pos_ >= text_.size()) break;  // a lone backslash at the end
    const char e = text_[pos_++];
    if (const int c = json_escape::SimpleEscape(e); c >= 0) {
      out += static_cast<char>(c);
    } else if (e == 'u') {
      ReadUnicodeEscapeInto(out);
    }
    // An unknown escape drops both characters.
  }
}

JsonValue JsonParser::ParseNumber() {
  std::size_t start = pos_;
  {
    // The common case, -?digits (up to 18) ending at a word break: read in place.
    const char* p = text_.data();
    const std::size_t size = text_.size();
    std::size_t i = pos_;
    const bool negative = p[i] == '-';
    if (negative) ++i;
    const std::size_t digitsAt = i;
    std::int64_t n = 0;
    while (i < size && i - digitsAt < 18 && IsDigit(p[i])) n = n * 10 + (p[i++] - '0');
    const std::size_t digits = i - digitsAt;
    // 18 digits always fit; a 19th (still a digit here) goes the long way, with its range check.
    if (digits > 0 && (i == size || IsBreak(p[i]))) {
      pos_ = i;
      return negative ? -n : n;
    }
    // -?digits.digits with at most 15 digits in all: the digits as an integer and the power of
    // ten are both exact doubles, so one division gives the correctly rounded value, the same
    // double as from_chars. Anything else (an exponent, more digits) goes the long way.
    if (digits > 0 && digits <= 15 && i + 1 < size && p[i] == '.' && IsDigit(p[i + 1])) {
      std::size_t j = i + 1;
      const std::size_t fractionAt = j;
      while (j < size && digits + (j - fractionAt) < 15 && IsDigit(p[j])) n = n * 10 + (p[j++] - '0');
      if (j == size || IsBreak(p[j])) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double d = static_cast<double>(n) / kPowers[j - fractionAt];
        pos_ = j;
        return negative ? -d : d;
      }
    }
  }
  std::string_view word = NextWord();
  const char* first = word.data();
  const char* last = first + word.size();
  // An exponent makes a double even without a '.' (1e5 is JSON a peer may send).
  if (word.find_first_of(".eE") == std::string_view::npos) {
    if (!IsIntegerWord(word))
      Fail(JsonParseError::Reason::BadNumber, start, "bad number \"" + std::string(word) + "\"");
    std::int64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec == std::errc::result_out_of_range)
      Fail(JsonParseError::Reason::NumberOutOfRange, start,
           "integer \"" + std::string(word) + "\" outside the 64-bit range");
    return n;
  }
  long long order = 0;
  if (!IsDoubleWord(word, order))
    Fail(JsonParseError::Reason::BadNumber, start, "bad number \"" + std::string(word) + "\"");
  double d = 0;
  auto r = std::from_chars(first, last, d);
  if (r.ec == std::errc::result_out_of_range) {
    if (order > 0)
      Fail(JsonParseError::Reason::NumberOutOfRange, start,
           "number \"" + std::string(word) + "\" outside the double range");
    d = word[0] == '-' ? -0.0 : 0.0;  // too small to hold: reads as zero
  } else if (r.ec != std::errc() || r.ptr != last) {
    Fail(JsonParseError::Reason::BadNumber, start, "bad number \"" + std::string(word) + "\"");
  }
  return d;
}

}  // namespace core
