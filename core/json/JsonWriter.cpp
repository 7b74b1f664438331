#include "core/json/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace core {

namespace {

// Bytes written as they are: printable ASCII except the quotation mark and the backslash.
constexpr std::array<bool, 256> MakePlain() {
  std::array<bool, 256> t{};
  for (int c = 32; c <= 126; ++c) t[c] = c != '"' && c != '\\';
  return t;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

constexpr char kHex[] = "0123456789abcdef";
constexpr unsigned kReplacement = 0xFFFD;

void AppendEscape(std::string& out, unsigned unit) {
  char b[6] = {'\\',
               'u',
               kHex[(unit >> 12) & 0xF],
               kHex[(unit >> 8) & 0xF],
               kHex[(unit >> 4) & 0xF],
               kHex[unit & 0xF]};
  out.append(b, 6);
}

// Decodes one UTF-8 sequence at s[i] (a byte of 0x80 or above). Returns the code point and sets
// `length`; an ill-formed sequence yields U+FFFD over its longest valid prefix (at least one byte).
unsigned DecodeUtf8(std::string_view s, std::size_t i, std::size_t& length) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  unsigned cp;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    cp = lead & 0x1F;
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    cp = lead & 0x0F;
    need = 2;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    cp = lead & 0x07;
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    length = 1;
    return kReplacement;
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    unsigned char b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (k <= need) {
    length = k;
    return kReplacement;
  }
  length = need + 1;
  return cp;
}

}  // namespace

void JsonWriter::SerializeValue(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null: out_ += "null"; break;
    case JsonKind::Bool: out_ += value.AsBool() ? "true" : "false"; break;
    case JsonKind::Int: SerializeInt(value.AsInt()); break;
    case JsonKind::Double: SerializeDouble(value.AsDouble()); break;
    case JsonKind::String: SerializeString(value.AsString()); break;
    case JsonKind::List: SerializeList(value.AsList()); break;
    case JsonKind::Map: SerializeMap(value.AsMap()); break;
  }
}

void JsonWriter::SerializeList(const JsonList& list) {
  out_ += '[';
  bool first = true;
  for (const JsonValue& v : list) {
    if (!first) out_ += ',';
    first = false;
    SerializeValue(v);
  }
  out_ += ']';
}

void JsonWriter::SerializeMap(const JsonMap& map) {
  out_ += '{';
  bool first = true;
  for (const auto& [key, v] : map) {
    if (!first) out_ += ',';
    first = false;
    SerializeString(key);
    out_ += ':';
    SerializeValue(v);
  }
  out_ += '}';
}

void JsonWriter::SerializeInt(std::int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, r.ptr);
}

// Every finite double is written so that a JSON reader gets the same value back: whole numbers
// below 1e15 as plain integers (as scripts' numbers are usually meant), anything else in the
// shortest form that reads back exactly, always with a '.' so this codec's reader takes it as a
// double. NaN and the infinities have no JSON form and are written as null.
void JsonWriter::SerializeDouble(double d) {
  if (!std::isfinite(d)) {
    out_ += "null";
    return;
  }
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    if (d == 0 && std::signbit(d))
      out_ += "-0.0";
    else
      SerializeInt(static_cast<std::int64_t>(d));
    return;
  }
  char buf[40];
  std::to_chars_result r =
      (d == std::trunc(d)) ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific)
                           : std::to_chars(buf, buf + sizeof buf, d);
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e = text.find('e');
  if (e != std::string_view::npos && text.find('.') == std::string_view::npos) {
    out_.append(text.substr(0, e));
    out_ += ".0";
    out_.append(text.substr(e));
  } else {
    out_.append(text);
  }
}

void JsonWriter::SerializeString(std::string_view text) {
  out_ += '"';
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t run = i;
    while (run < n && kPlain[static_cast<unsigned char>(text[run])]) ++run;
    out_.append(text.data() + i, run - i);
    i = run;
    if (i >= n) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out_ += "\\\"";
        ++i;
        continue;
      case '\\':
        out_ += "\\\\";
        ++i;
        continue;
      case '\b':
        out_ += "\\b";
        ++i;
        continue;
      case '\f':
        out_ += "\\f";
        ++i;
        continue;
      case '\n':
        out_ += "\\n";
        ++i;
        continue;
      case '\r':
        out_ += "\\r";
        ++i;
        continue;
      case '\t':
        out_ += "\\t";
        ++i;
        continue;
      default: break;
    }
    if (c < 0x80) {  // other control characters and DEL
      AppendEscape(out_, c);
      ++i;
      continue;
    }
    std::size_t length = 1;
    unsigned cp = DecodeUtf8(text, i, length);
    i += length;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendEscape(out_, 0xD800 + (cp >> 10));
      AppendEscape(out_, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendEscape(out_, cp);
    }
  }
  out_ += '"';
}

std::ostream& operator<<(std::ostream& os, const JsonValue& value) {
  JsonWriter w;
  w.SerializeValue(value);
  return os << w.text();
}

}  // namespace core
