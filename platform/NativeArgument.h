#pragma once
// Texts on their way into a native entry point, which reads a C string up to its first NUL: a
// text holding a NUL is refused instead of being cut ("p.ok\0.evil" must not buy "p.ok").
//
//   IAPBuy(NativeArgument(productId, "IAPBridge.Buy", "product id").get(), ...);
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A text argument that holds a NUL character; names the operation and the argument.
class NativeArgumentError : public std::invalid_argument {
 public:
  NativeArgumentError(std::string_view operation, std::string_view argument);
};

// A NUL-terminated copy of a text for one call; none stays a null pointer.
class NativeArgument {
 public:
  // Each throws NativeArgumentError when the text holds a NUL.
  NativeArgument(std::string_view text, std::string_view operation, std::string_view argument);
  NativeArgument(const std::string& text, std::string_view operation, std::string_view argument)
      : NativeArgument(std::string_view(text), operation, argument) {}
  NativeArgument(const char* text, std::string_view operation, std::string_view argument)
      : NativeArgument(std::string_view(text), operation, argument) {}
  NativeArgument(const std::optional<std::string>& text, std::string_view operation, std::string_view argument);

  const char* get() const { return text_ ? text_->c_str() : nullptr; }

 private:
  std::optional<std::string> text_;
};

}  // namespace platform
