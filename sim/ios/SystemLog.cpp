#include "sim/ios/SystemLog.h"

namespace sim {

SystemLog& SystemLog::Shared() {
  static SystemLog log;
  return log;
}

void SystemLog::Log(std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> SystemLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void SystemLog::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace sim
