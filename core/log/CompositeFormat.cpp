/*
 * Builds one string from a format text and a list of arguments. CompositeFormat scans the text
 * once from left to right, copies literal characters, and reads each braced item in a fixed order:
 * index, alignment, specifier. FormatValue then splits the specifier into a letter and a precision
 * and passes numbers on to the integer or double formatter, and the result is padded and appended.
 * Nothing is kept between calls. A malformed text leaves through Fail as an exception, so the
 * caller gets the whole line or none of it.
 */
#include "core/log/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

constexpr std::string_view kBadFormat = "Input string was not in a correct format.";
constexpr std::string_view kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
constexpr std::string_view kBadSpecifier = "Format specifier was invalid.";
constexpr std::string_view kNoFormat = "Value cannot be null. (Parameter 'format')";
// Exclusive bounds, tested after each digit. The number is therefore at most 999999 when the next
// digit is added, so the multiplication by ten stays within int however many digits the text has.
constexpr int kMaxIndex = 1000000;
constexpr int kMaxAlignment = 1000000;

[[noreturn]] void Fail(std::string_view message) { throw CompositeFormatError(std::string(message)); }

struct Specifier {
  char letter = 0;     // 0: none
  // Zero differs from none: "F0" prints no decimals, while "F" falls back to two.
  int precision = -1;  // -1: none
};

// Splits "N2" into the letter N and the precision 2; an empty spec leaves both at none. Whether
// the letter suits the value is decided later by the number formatters.
Specifier ParseSpecifier(std::string_view spec) {
  Specifier s;
  if (spec.empty()) return s;
  const char c = spec[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) Fail(kBadSpecifier);
  s.letter = c;
  if (spec.size() > 1) {
    const std::string_view digits = spec.substr(1);
    // Keeps the precision at 99 or below, which the 512-byte buffers rely on: the largest double
    // has 309 digits before the point, so Fixed needs at most 309 + 1 + 99 = 409 characters.
    if (digits.size() > 2) Fail(kBadSpecifier);
    int p = 0;
    for (char d : digits) {
      if (d < '0' || d > '9') Fail(kBadSpecifier);
      p = p * 10 + (d - '0');
    }
    s.precision = p;
  }
  return s;
}

std::string Group(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one at i = 1
    // (six left) and at i = 4 (three left), giving "1,234,567". A sign in the input would be
    // counted as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Prints the magnitude and adds the sign last, so Group sees digits only and a value that rounds
// to zero loses its minus: -0.001 with precision 2 gives "0.00".
std::string Fixed(double v, int precision, bool grouped) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", precision, std::fabs(v));
  std::string text = buf;
  if (grouped) {
    const size_t dot = text.find('.');
    // With precision 0 there is no point, and substr(0, npos) takes the whole text.
    text = Group(text.substr(0, dot)) + (dot == std::string::npos ? "" : text.substr(dot));
  }
  return (std::signbit(v) && text.find_first_not_of("0.,") != std::string::npos ? "-" : "") + text;
}

// Needs a finite value, since "inf" and "nan" have no 'e' to split at; FormatDouble returns
// earlier for both.
std::string Exponential(double v, int precision, bool upper) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*e", precision, v);
  std::string text = buf;
  // Three exponent digits at least, as in "1.000000E+003".
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const char sign = text[e + 1];
  // For 1000 and precision 6 the text is "1.000000e+03"; skipping the 'e' and the sign leaves
  // "03", which is filled to "003".
  std::string exp = text.substr(e + 2);
  while (exp.size() < 3) exp = "0" + exp;
  return mantissa + (upper ? 'E' : 'e') + sign + exp;
}

template <class T>
std::string FormatInteger(T v, const Specifier& s) {
  const bool negative = v < 0;
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude does not
  // fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  switch (s.letter) {
    case 0:
    case 'G':
    case 'g':
    case 'D':
    case 'd': {
      std::string digits = std::to_string(magnitude);
      // The precision counts digits without the sign: -42 with "D5" becomes "-00042".
      if (s.precision > 0 && digits.size() < static_cast<size_t>(s.precision))
        digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
      return (negative ? "-" : "") + digits;
    }
    case 'X':
    case 'x': {
      char buf[32];
      // Hex shows the 64-bit pattern, so -1 prints as sixteen F digits whatever the width of the
      // caller's integer.
      std::snprintf(buf, sizeof buf, s.letter == 'X' ? "%llX" : "%llx",
                    static_cast<unsigned long long>(static_cast<uint64_t>(v)));
      std::string digits = buf;
      if (s.precision > 0 && digits.size() < static_cast<size_t>(s.precision))
        digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
      return digits;
    }
    case 'N':
    case 'n':
    case 'F':
    case 'f': {
      const bool grouped = s.letter == 'N' || s.letter == 'n';
      std::string text = grouped ? Group(std::to_string(magnitude)) : std::to_string(magnitude);
      const int p = s.precision < 0 ? 2 : s.precision;
      // The decimals are literal zeros, so the value never passes through double and large
      // integers keep all their digits.
      if (p > 0) text += "." + std::string(static_cast<size_t>(p), '0');
      return (negative ? "-" : "") + text;
    }
    case 'E':
    case 'e':
      return Exponential(static_cast<double>(v), s.precision < 0 ? 6 : s.precision, s.letter == 'E');
    default:
      Fail(kBadSpecifier);
  }
}

std::string FormatDouble(double v, const Specifier& s) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  switch (s.letter) {
    case 0:
    case 'G':
    case 'g':
    case 'R':
    case 'r': {
      char buf[64];
      if (s.precision > 0 && (s.letter == 'G' || s.letter == 'g')) {
        std::snprintf(buf, sizeof buf, s.letter == 'G' ? "%.*G" : "%.*g", s.precision, v);
        return buf;
      }
      // Without a positive precision, and for R with any, this gives the shortest text that reads
      // back as the same double, such as "0.1".
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
      return std::string(buf, ec == std::errc() ? end : buf);
    }
    case 'F':
    case 'f':
      return Fixed(v, s.precision < 0 ? 2 : s.precision, false);
    case 'N':
    case 'n':
      return Fixed(v, s.precision < 0 ? 2 : s.precision, true);
    case 'E':
    case 'e':
      return Exponential(v, s.precision < 0 ? 6 : s.precision, s.letter == 'E');
    default:
      Fail(kBadSpecifier);
  }
}

std::string FormatValue(const FormatArg& arg, std::string_view spec) {
  // Parsed before the kind is looked at, so a malformed spec throws even for a text or null
  // argument.
  const Specifier s = ParseSpecifier(spec);
  switch (arg.kind()) {
    case FormatArg::Kind::Null: return "";
    case FormatArg::Kind::Bool: return arg.AsBool() ? "True" : "False";
    case FormatArg::Kind::Text: return arg.AsText();
    case FormatArg::Kind::Double: return FormatDouble(arg.AsDouble(), s);
    case FormatArg::Kind::Int: return FormatInteger(arg.AsInt(), s);
    case FormatArg::Kind::UInt: return FormatInteger(arg.AsUInt(), s);
  }
  return "";
}

}  // namespace

std::string CompositeFormat(std::optional<std::string_view> format, std::span<const FormatArg> args) {
  if (!format) Fail(kNoFormat);
  const std::string_view f = *format;
  std::string out;
  out.reserve(f.size() + 16);
  size_t pos = 0;
  const size_t len = f.size();
  auto skipSpaces = [&] {
    while (pos < len && f[pos] == ' ') ++pos;
  };
  while (pos < len) {
    const char c = f[pos];
    if (c == '}') {
      if (pos + 1 < len && f[pos + 1] == '}') {
        out += '}';
        pos += 2;
        continue;
      }
      Fail(kBadFormat);
    }
    if (c != '{') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 < len && f[pos + 1] == '{') {
      out += '{';
      pos += 2;
      continue;
    }
    // Example: "{0,-6:X2}" with the argument 10 gives index 0, left alignment to 6 and the spec
    // "X2"; "0A" is then filled with four spaces. Spaces are accepted after the index and around
    // the alignment, but not before the index.
    ++pos;
    // index
    if (pos >= len || f[pos] < '0' || f[pos] > '9') Fail(kBadFormat);
    int index = 0;
    while (pos < len && f[pos] >= '0' && f[pos] <= '9') {
      index = index * 10 + (f[pos] - '0');
      if (index >= kMaxIndex) Fail(kBadFormat);
      ++pos;
    }
    skipSpaces();
    // alignment
    int alignment = 0;
    bool leftAlign = false;
    if (pos < len && f[pos] == ',') {
      ++pos;
      skipSpaces();
      if (pos < len && f[pos] == '-') {
        leftAlign = true;
        ++pos;
      }
      if (pos >= len || f[pos] < '0' || f[pos] > '9') Fail(kBadFormat);
      while (pos < len && f[pos] >= '0' && f[pos] <= '9') {
        alignment = alignment * 10 + (f[pos] - '0');
        if (alignment >= kMaxAlignment) Fail(kBadFormat);
        ++pos;
      }
      skipSpaces();
    }
    // format
    std::string_view spec;
    if (pos < len && f[pos] == ':') {
      const size_t start = ++pos;
      while (pos < len && f[pos] != '}') {
        // The first '}' closes the item, so a spec cannot contain braces, not even doubled ones.
        if (f[pos] == '{') Fail(kBadFormat);
        ++pos;
      }
      spec = f.substr(start, pos - start);
    }
    if (pos >= len || f[pos] != '}') Fail(kBadFormat);
    ++pos;
    // Checked once the item is complete, so an unclosed item reports a bad format even if its
    // index is out of range too.
    if (static_cast<size_t>(index) >= args.size()) Fail(kBadIndex);
    std::string text = FormatValue(args[static_cast<size_t>(index)], spec);
    // The alignment is a minimum width in bytes; longer text is left uncut.
    if (text.size() < static_cast<size_t>(alignment)) {
      const std::string pad(static_cast<size_t>(alignment) - text.size(), ' ');
      text = leftAlign ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace core
