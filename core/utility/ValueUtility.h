#pragma once
// Value conversions, random numbers, a text helper and the time, as scripts call them through
// the GameUtility module.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace core {

// A value cannot be converted: an unparsable text or a kind of value without a conversion.
class ValueConversionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// A number (or the number a text holds) lies outside the target's range.
class ValueOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A script value as the binding hands it over: none, a boolean, a number, a text, or another
// kind (a table, a function, an engine object), named by its type for the error message.
struct OtherValue {
  std::string typeName;
};
using AnyValue = std::variant<std::monostate, bool, double, std::string, OtherValue>;

class ValueUtility {
 public:
  // Numbers round to the nearest integer, halfway to even; texts are parsed as decimal
  // integers with surrounding white space. Throw ValueConversionError or ValueOverflowError.
  static int32_t ToInt(const AnyValue& value);
  static int64_t ToLong(const AnyValue& value);
  // To single precision first, then to 2 decimal places (halfway to even).
  static float ToRoundedFloat(const AnyValue& value);
  // Both ends included.
  static float RandomFloat(float min, float max);
  // max excluded.
  static int32_t RandomInt(int32_t min, int32_t max);
  static std::string TextAfterUnderscore(std::string_view text);

  // Time.
  static int64_t UnixTimeMillis();
  // Local date and time, "MM/dd/yyyy HH:mm:ss".
  static std::string NowString();
  static bool AlwaysTrue() { return true; }
  static void Ignore(std::string_view) {}
};

}  // namespace core
