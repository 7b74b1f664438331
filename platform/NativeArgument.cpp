#include "platform/NativeArgument.h"

namespace platform {

NativeArgumentError::NativeArgumentError(std::string_view operation, std::string_view argument)
    : std::invalid_argument(std::string(operation) + ": bad argument (the " + std::string(argument) +
                            " holds a NUL character)") {}

NativeArgument::NativeArgument(std::string_view text, std::string_view operation, std::string_view argument) {
  if (text.find('\0') != std::string_view::npos) throw NativeArgumentError(operation, argument);
  text_.emplace(text);
}

NativeArgument::NativeArgument(const std::optional<std::string>& text, std::string_view operation,
                               std::string_view argument) {
  if (text) *this = NativeArgument(std::string_view(*text), operation, argument);
}

}  // namespace platform
