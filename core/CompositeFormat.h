#pragma once
// Composite formatting of log lines: "{index[,alignment][:format]}" items over a list of
// arguments, "{{" and "}}" for literal braces. Numbers take the standard format letters
// D, X, N, F, E and G with an optional precision; texts and booleans ignore the format.
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace core {

// A malformed format text, an item that names a missing argument, a bad format letter, or
// no format text at all.
class CompositeFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class FormatArg {
 public:
  using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

  FormatArg() = default;  // formats as the empty text
  FormatArg(std::nullptr_t) {}
  FormatArg(bool v) : value_(v) {}
  FormatArg(char c) : value_(std::string(1, c)) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<int64_t>(v);
    else
      value_ = static_cast<uint64_t>(v);
  }
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(const char* v) : value_(v ? Value(std::string(v)) : Value()) {}
  FormatArg(const std::string& v) : value_(v) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Formats `format` with `args`; no format text (nullopt) is an error too.
std::string CompositeFormat(std::optional<std::string_view> format, std::span<const FormatArg> args);

}  // namespace core
