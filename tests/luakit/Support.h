#pragma once
// Test helpers: a captured engine log and a captured script-error hook, each for one scope.
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "luakit/ScriptError.h"

namespace luakittest {

struct LogLine {
  engine::LogType type;
  std::string text;
};

class CapturedLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType type, std::string_view message, const engine::Object*) override {
    lines.push_back({type, std::string(message)});
  }
  void LogException(const std::exception& e, const engine::Object*) override {
    lines.push_back({engine::LogType::Exception, e.what()});
  }
  std::vector<LogLine> lines;
};

// Installs a capturing log handler for its lifetime.
class LogCapture {
 public:
  LogCapture() : log_(std::make_shared<CapturedLog>()) { engine::Debug::SetLogHandler(log_); }
  ~LogCapture() { engine::Debug::SetLogHandler(nullptr); }
  const std::vector<LogLine>& lines() const { return log_->lines; }

 private:
  std::shared_ptr<CapturedLog> log_;
};

// Installs a script-error hook that records each error for its lifetime.
class ErrorCapture {
 public:
  ErrorCapture() {
    luakit::ScriptError::SetHook([this](const luakit::ScriptError& e) { errors.push_back(e); });
  }
  ~ErrorCapture() { luakit::ScriptError::SetHook(nullptr); }
  std::vector<luakit::ScriptError> errors;
};

}  // namespace luakittest
