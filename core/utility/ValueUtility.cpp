// Value conversions, random numbers, a text helper and the time.
#include "core/utility/ValueUtility.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <type_traits>

#include "engine/Random.h"

namespace core {

namespace {
// Nearest integer, halfway values to the even neighbour (independent of the FPU mode).
double RoundHalfEven(double x) {
  double r = std::round(x);  // halfway away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string Quote(std::string_view s) { return "'" + std::string(s.substr(0, 64)) + "'"; }

// A decimal integer with an optional sign and surrounding white space.
template <class Int>
Int ParseInteger(std::string_view text, const char* target) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9')
    throw ValueConversionError("Input string " + Quote(text) + " was not in a correct format.");
  // Magnitude as unsigned so that the most negative value parses.
  using U = std::make_unsigned_t<Int>;
  U magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (end != s.data() + s.size())
    throw ValueConversionError("Input string " + Quote(text) + " was not in a correct format.");
  U limit = negative ? static_cast<U>(std::numeric_limits<Int>::max()) + 1 : static_cast<U>(std::numeric_limits<Int>::max());
  if (ec == std::errc::result_out_of_range || magnitude > limit)
    throw ValueOverflowError(std::string("Value was either too large or too small for ") + target + ".");
  return negative ? static_cast<Int>(U(0) - magnitude) : static_cast<Int>(magnitude);
}

// A decimal number: sign, digits with optional ',' group separators, '.', exponent; or the
// texts Infinity, -Infinity and NaN.
double ParseNumber(std::string_view text) {
  std::string_view s = Trim(text);
  if (s == "Infinity" || s == "+Infinity") return HUGE_VAL;
  if (s == "-Infinity") return -HUGE_VAL;
  if (s == "NaN") return std::nan("");
  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
  bool digits = false;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits)); ++i) {
    if (s[i] != ',') clean += s[i], digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i], digits = true;
  }
  if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    bool exp = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i], exp = true;
    if (!exp) digits = false;
  }
  if (!digits || i != s.size())
    throw ValueConversionError("Input string " + Quote(text) + " was not in a correct format.");
  const char* b = clean.data() + (clean.front() == '+' ? 1 : 0);
  double v = 0;
  auto [end, ec] = std::from_chars(b, clean.data() + clean.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too large is infinite, too small is zero, keeping the sign.
    bool negative = clean.front() == '-';
    bool tiny = clean.find_first_of("eE") != std::string::npos &&
                clean[clean.find_first_of("eE") + 1] == '-';
    return tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  if (ec != std::errc() || end != clean.data() + clean.size())
    throw ValueConversionError("Input string " + Quote(text) + " was not in a correct format.");
  return v;
}

std::string KindOf(const AnyValue& v) {
  if (const auto* o = std::get_if<OtherValue>(&v)) return o->typeName;
  return "value";
}

template <class Int>
Int ToInteger(const AnyValue& value, const char* target) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (const std::string* s = std::get_if<std::string>(&value)) return ParseInteger<Int>(*s, target);
  if (const double* d = std::get_if<double>(&value)) {
    double r = RoundHalfEven(*d);
    // The bounds are exact powers of two; NaN fails both tests.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = -lo;
    if (!(r >= lo && r < hi))
      throw ValueOverflowError(std::string("Value was either too large or too small for ") + target + ".");
    return static_cast<Int>(r);
  }
  throw ValueConversionError("Unable to cast object of type '" + KindOf(value) + "' to " + target + ".");
}
}  // namespace

int32_t ValueUtility::ToInt(const AnyValue& value) { return ToInteger<int32_t>(value, "an Int32"); }

int64_t ValueUtility::ToLong(const AnyValue& value) { return ToInteger<int64_t>(value, "an Int64"); }

float ValueUtility::ToRoundedFloat(const AnyValue& value) {
  double d = 0;
  if (const bool* b = std::get_if<bool>(&value)) d = *b ? 1 : 0;
  else if (const double* n = std::get_if<double>(&value)) d = *n;
  else if (const std::string* s = std::get_if<std::string>(&value)) d = ParseNumber(*s);
  else if (std::holds_alternative<OtherValue>(value))
    throw ValueConversionError("Unable to cast object of type '" + KindOf(value) + "' to a Single.");
  // Single precision first: 1.005 becomes 1.00499999523, which rounds to 1.
  double single = static_cast<float>(d);
  if (!std::isfinite(single)) return static_cast<float>(single);
  double scaled = single * 100.0;
  if (std::fabs(scaled) >= 1e16) return static_cast<float>(single);  // no fraction left to round
  return static_cast<float>(RoundHalfEven(scaled) / 100.0);
}

float ValueUtility::RandomFloat(float min, float max) { return engine::Random::Range(min, max); }

int32_t ValueUtility::RandomInt(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

std::string ValueUtility::TextAfterUnderscore(std::string_view text) {
  size_t at = text.rfind('_');
  return std::string(at == std::string_view::npos ? text : text.substr(at + 1));
}

int64_t ValueUtility::UnixTimeMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string ValueUtility::NowString() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return std::string(buf, n);
}

}  // namespace core
