#pragma once
// The general pasteboard: one text or none, shared by the whole process.
#include <mutex>
#include <optional>
#include <string>

namespace sim {

class Pasteboard {
 public:
  static Pasteboard& General();

  // None clears the pasteboard.
  void SetString(std::optional<std::string> text);
  std::optional<std::string> String() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

}  // namespace sim
