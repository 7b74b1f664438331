#pragma once
// A log handler that keeps every line it gets (from any thread), for tests of what was logged.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Debug.h"

namespace reelhost::test {

class CaptureLog : public engine::ILogHandler {
 public:
  struct Line {
    engine::LogType type;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  void LogMessage(engine::LogType type, std::string_view message, const engine::Object*) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({type, std::string(message)});
  }
  void LogException(const std::exception& error, const engine::Object*) override {
    std::lock_guard lock(mutex_);
    exceptions_.emplace_back(error.what());
  }

  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> Exceptions() const {
    std::lock_guard lock(mutex_);
    return exceptions_;
  }
  size_t CountContaining(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
      return l.text.find(part) != std::string::npos;
    }));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    exceptions_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  std::vector<std::string> exceptions_;
};

// Installs a capture as the engine's log handler for a scope; the default comes back after.
struct CaptureScope {
  std::shared_ptr<CaptureLog> log = std::make_shared<CaptureLog>();
  CaptureScope() { engine::Debug::SetLogHandler(log); }
  ~CaptureScope() { engine::Debug::SetLogHandler(nullptr); }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
};

}  // namespace reelhost::test
