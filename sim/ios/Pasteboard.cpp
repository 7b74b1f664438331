#include "sim/ios/Pasteboard.h"

namespace sim {

Pasteboard& Pasteboard::General() {
  static Pasteboard board;
  return board;
}

void Pasteboard::SetString(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

std::optional<std::string> Pasteboard::String() const {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace sim
