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

namespace core {

// A malformed format text, an item that names a missing argument, a bad format letter, or
// no format text at all.
class CompositeFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class FormatArg {
 public:
  enum class Kind { Null, Bool, Int, UInt, Double, Text };

  FormatArg() = default;  // formats as the empty text
  FormatArg(std::nullptr_t) {}
  FormatArg(bool v) : kind_(Kind::Bool), bool_(v) {}
  FormatArg(char c) : kind_(Kind::Text), text_(1, c) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Int;
      int_ = static_cast<int64_t>(v);
    } else {
      kind_ = Kind::UInt;
      uint_ = static_cast<uint64_t>(v);
    }
  }
  FormatArg(double v) : kind_(Kind::Double), double_(v) {}
  FormatArg(float v) : kind_(Kind::Double), double_(static_cast<double>(v)) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(v ? Kind::Text : Kind::Null), text_(v ? v : "") {}
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}

  Kind kind() const { return kind_; }
  bool AsBool() const { return bool_; }
  int64_t AsInt() const { return int_; }
  uint64_t AsUInt() const { return uint_; }
  double AsDouble() const { return double_; }
  const std::string& AsText() const { return text_; }

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double double_ = 0;
  std::string text_;
};

// Formats `format` with `args`; no format text (nullopt) is an error too.
std::string CompositeFormat(std::optional<std::string_view> format, std::span<const FormatArg> args);

}  // namespace core
